// A real main frame on the offscreen platform, with prompts and dialogs answered by script.
#pragma once

#include "TestSupport.h"
#include "forms/Main.h"
#include "forms/Unit1.h"

#include <QTemporaryDir>

#include <memory>

class FrameFixture
{
public:
    FrameFixture();
    ~FrameFixture();

    TMainForm &frame() { return *m_frame; }
    ScriptedPrompts &prompts() { return m_prompts; }
    ScriptedFileDialogs &dialogs() { return m_dialogs; }
    QTemporaryDir &dir() { return m_dir; }

    // Writes a file in the temporary folder and returns its path.
    QString file(const QString &name, const QByteArray &bytes);
    // The drive box lists these folders as its volumes, the given one chosen.
    void pointDriveBoxAt(const QStringList &roots, int selected = 0);
    // Opens a file through File > Open and returns the new active document window.
    TEditForm *open(const QString &path);

private:
    QTemporaryDir m_dir;
    ScriptedPrompts m_prompts;
    ScriptedFileDialogs m_dialogs;
    std::unique_ptr<TMainForm> m_frame;
};
