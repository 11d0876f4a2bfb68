// Shared test fixtures.
#include "TestSupport.h"

#include "platform/Exception.h"
#include "platform/FileTextEdit.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The editor tests run once for each of several paragraph sizes (CTest sets this), which
// must not change anything a user can tell.
const bool s_linesPerParagraphSet = [] {
    bool ok = false;
    const int lines = qEnvironmentVariableIntValue("QUENVAR_TEST_LINES_PER_PARAGRAPH", &ok);
    if (ok)
        platform::FileTextEdit::setDefaultLinesPerParagraph(lines);
    return ok;
}();

} // namespace

ScriptedPrompts::ScriptedPrompts()
{
    platform::setPromptHandler(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    platform::setPromptHandler(nullptr);
}

QStringList ScriptedPrompts::texts() const
{
    QStringList out;
    for (const auto &p : m_asked)
        out.append(p.text);
    return out;
}

QStringList ScriptedPrompts::errors() const
{
    QStringList out;
    for (const auto &p : m_asked) {
        if (p.icon == platform::Icon::Error)
            out.append(p.text);
    }
    return out;
}

platform::Answer ScriptedPrompts::ask(QWidget *, const platform::Prompt &prompt)
{
    m_asked.append(prompt);
    // Like a real message box, the question runs an event loop of its own before it is
    // answered: what is queued meanwhile (timers, posted events, deferred deletions, and
    // whatever the test does while the box is open) happens before the answer.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [this, &loop] {
        if (const std::function<void()> meanwhile = std::exchange(m_whileAsking, nullptr))
            meanwhile();
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
    });
    loop.exec();
    if (prompt.buttons == platform::Buttons::Ok)
        return platform::Answer::Ok;
    if (m_answers.isEmpty()) {
        qWarning("Unexpected prompt answered Cancel: %s", qPrintable(prompt.text));
        return prompt.buttons == platform::Buttons::YesNo ? platform::Answer::No : platform::Answer::Cancel;
    }
    return m_answers.takeFirst();
}

ScriptedFileDialogs::ScriptedFileDialogs()
{
    platform::setFileDialogHandler([this](platform::FileDialogKind, QWidget *, const QString &) {
        ++m_shown;
        std::optional<QString> chosen;
        if (!m_paths.isEmpty()) {
            const QString path = m_paths.takeFirst();
            if (!path.isEmpty())
                chosen = path;
        }
        return chosen;
    });
}

ScriptedFileDialogs::~ScriptedFileDialogs()
{
    platform::setFileDialogHandler({});
}

PaintCounter::PaintCounter(QWidget *widget)
{
    widget->installEventFilter(this);
}

bool PaintCounter::eventFilter(QObject *, QEvent *event)
{
    count += event->type() == QEvent::Paint;
    return false;
}

QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}

QByteArray readBytes(const QByteArray &nativePath)
{
    QByteArray bytes;
    const int fd = ::open(nativePath.constData(), O_RDONLY);
    if (fd < 0)
        return bytes;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

void writeBytes(const QByteArray &nativePath, const QByteArray &bytes)
{
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, nativePath.constData());
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
}

int runCommand(const QString &program, const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(120000))
        return -1;
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool makeReachable(const QString &path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
}

QString probePath()
{
    // Found beside the running test rather than at the path it was built at, so that a copy of
    // the build runs its own probe.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/quenvar_probe");
}

bool runProbeAsNobody(const QStringList &arguments, QByteArray *output, QString *whyNot)
{
    if (::geteuid() != 0) {
        // Already unprivileged, and unable to become another user: the probe runs as this user,
        // who owns the test's files, so it is denied only what the mode bits deny their owner.
        const int code = runCommand(probePath(), arguments, output);
        if (code < 0) {
            *whyNot = QStringLiteral("the probe helper did not run");
            return false;
        }
        return true;
    }
    QByteArray check;
    if (runCommand(QStringLiteral("setpriv"),
                   {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                    probePath()},
                   &check) != 2) {
        *whyNot = QStringLiteral("cannot run the probe as an unprivileged user (setpriv missing, or the build "
                                 "folder is not reachable for user nobody): ") +
                  QString::fromLocal8Bit(check);
        return false;
    }
    QStringList all = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                       QStringLiteral("--clear-groups"), probePath()};
    all += arguments;
    runCommand(QStringLiteral("setpriv"), all, output);
    return true;
}
