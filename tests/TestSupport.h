// Shared test fixtures: answering prompts and dialogs, files in temporary folders.
#pragma once

#include "platform/FileDialogs.h"
#include "platform/Prompts.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Answers prompts from a queue and records every prompt and beep. Installed while it lives.
class ScriptedPrompts final : public platform::PromptHandler
{
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;

    void answer(platform::Answer a) { m_answers.append(a); }
    // Runs inside the next question's event loop, while the box would be open.
    void whileAsking(std::function<void()> action) { m_whileAsking = std::move(action); }
    const QList<platform::Prompt> &asked() const { return m_asked; }
    QStringList texts() const;
    int beeps() const { return m_beeps; }
    // The prompts asked that were error reports.
    QStringList errors() const;
    void clear()
    {
        m_asked.clear();
        m_beeps = 0;
    }

    platform::Answer ask(QWidget *owner, const platform::Prompt &prompt) override;
    void beep() override { ++m_beeps; }

private:
    QList<platform::Answer> m_answers;
    std::function<void()> m_whileAsking;
    QList<platform::Prompt> m_asked;
    int m_beeps = 0;
};

// Answers the open and save dialogs with queued paths (nothing queued: cancel).
class ScriptedFileDialogs final
{
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs();
    void choose(const QString &path) { m_paths.append(path); }
    void cancel() { m_paths.append(QString()); }
    int shown() const { return m_shown; }

private:
    QList<QString> m_paths;
    int m_shown = 0;
};

// Counts the paint events a widget receives, from when it is made.
class PaintCounter final : public QObject
{
public:
    explicit PaintCounter(QWidget *widget);
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The message of the error that f raises; empty when it raises none.
QString errorOf(const std::function<void()> &f);

QByteArray readBytes(const QByteArray &nativePath);
void writeBytes(const QByteArray &nativePath, const QByteArray &bytes);

// Runs a command and returns its exit code (-1 when it could not start).
int runCommand(const QString &program, const QStringList &arguments, QByteArray *output = nullptr);

// The probe helper, a small program built beside the tests (see probe.cpp).
QString probePath();

// Runs the probe helper as an unprivileged user, so that the permission bits really deny: as
// "nobody" (through setpriv) when the test runs as root, and otherwise as the test's own user,
// the files' owner, whom only bits taken from the owner deny. Returns false, with the reason,
// when that cannot be done here.
bool runProbeAsNobody(const QStringList &arguments, QByteArray *output, QString *whyNot);

// Makes a folder that the unprivileged user can reach, with the given mode.
bool makeReachable(const QString &path);
