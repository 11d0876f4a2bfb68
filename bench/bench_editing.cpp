// Times the editing commands on a big document window, keys sent through its window as a
// user's keys come, with the peak memory of the whole session. Every run is a fresh child
// process (the peak is the process's own); medians reported.
//   quenvar_bench_editing [RUNS] [FILE]     (no file: the generated 50 MB one)
// The platform is Qt's offscreen one unless QT_QPA_PLATFORM says otherwise; under an X
// server (xvfb-run -a env QT_QPA_PLATFORM=xcb ...) the X primary selection takes part.
// For profilers, a session alone: quenvar_bench_editing --child FILE, with
// QUENVAR_BENCH_PROFILE=STEP (see profiledStep) or QUENVAR_BENCH_UNTIL=open.
#include "Bench.h"
#include "IniFiles.h"
#include "Session.h"
#include "forms/Main.h"
#include "forms/Unit1.h"
#include "platform/Application.h"
#include "platform/FileDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace {

using bench::PaintWatch;
using bench::printSample;
using bench::runChild;
using bench::seconds;
using bench::settle;
using bench::statusKb;

// The step named in QUENVAR_BENCH_PROFILE runs within this function, for a profiler to look at
// it alone: valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*profiledStep*'.
Q_NEVER_INLINE void profiledStep(const std::function<void()> &step)
{
    step();
}

// Each step's time, and the process's memory after it and its peak so far, in KiB. What the
// benchmark does aside, to check the steps, is left out of the peak.
class Steps
{
public:
    explicit Steps(QMap<QString, double> &sample) : m_sample(sample) {}

    template <typename F>
    void aside(F f)
    {
        m_peak = std::max(m_peak, double(statusKb("VmHWM")));
        f();
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
    }

    template <typename F>
    void run(const QString &name, F f)
    {
        const bool profiled = qEnvironmentVariable("QUENVAR_BENCH_PROFILE") == name;
        m_sample[name] = seconds([&] {
            if (profiled)
                profiledStep(f);
            else
                f();
        });
        m_sample[name + "_rss"] = double(statusKb("VmRSS"));
        m_peak = std::max(m_peak, double(statusKb("VmHWM")));
        m_sample[name + "_hwm"] = m_peak;
    }

private:
    QMap<QString, double> &m_sample;
    double m_peak = 0;
};

QByteArray digest(const QString &text)
{
    return QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * 2),
                                    QCryptographicHash::Sha1);
}

const QStringList stepKeys = {"open", "selectall", "delete",  "undo",  "redo",    "undo2", "selectall2",
                              "copy", "paste",     "delete2", "undo3", "shiftup", "typing"};

// One session in this process: prints "key=value ..." on one line.
int child(const QString &path)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "quenvar_bench_editing";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    platform::initializeApplication();
    PaintWatch watch;
    app.installEventFilter(&watch);

    TMainForm frame;
    MainForm = &frame;
    frame.resize(1000, 700);
    frame.show();
    if (!QTest::qWaitForWindowExposed(&frame))
        return 1;
    settle(watch);
    platform::setFileDialogHandler([path](platform::FileDialogKind, QWidget *, const QString &) { return path; });

    QMap<QString, double> sample;
    Steps steps(sample);
    TEditForm *doc = nullptr;
    steps.run("open", [&] {
        frame.FileOpenItem->trigger();
        settle(watch);
        doc = frame.ActiveMDIChild();
    });
    if (!doc || doc->DocumentName() != path)
        return 1;
    if (qEnvironmentVariable("QUENVAR_BENCH_UNTIL") == QLatin1String("open"))
        return 0; // for a memory profiler to look at the open alone
    platform::FileTextEdit *editor = doc->RE1;
    editor->setFocus();
    settle(watch);
    QWindow *window = frame.windowHandle();
    QByteArray original;
    steps.aside([&] { original = digest(editor->fileText()); });
    QClipboard *clipboard = QGuiApplication::clipboard();
    const auto keys = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window, key, modifiers);
        settle(watch);
    };

    const auto checked = [&](bool ok) {
        steps.aside([&] { ok = ok && digest(editor->fileText()) == original; });
        return ok;
    };

    // Select All and Delete, nothing copied: the window system's selection is the text.
    steps.run("selectall", [&] { keys(Qt::Key_A, Qt::ControlModifier); });
    steps.run("delete", [&] { keys(Qt::Key_Delete); });
    if (editor->textLength() != 0)
        return 3;
    steps.run("undo", [&] { keys(Qt::Key_Z, Qt::ControlModifier); });
    if (!checked(true))
        return 4;
    steps.run("redo", [&] { keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); });
    steps.run("undo2", [&] { keys(Qt::Key_Z, Qt::ControlModifier); });
    // Select All and Copy, then what a paste into another program asks of the clipboard, and
    // a Delete after the copy.
    steps.run("selectall2", [&] { keys(Qt::Key_A, Qt::ControlModifier); });
    steps.run("copy", [&] { keys(Qt::Key_C, Qt::ControlModifier); });
    QString pasted;
    steps.run("paste", [&] { pasted = clipboard->mimeData()->text(); });
    bool pastedAll = false;
    steps.aside([&] {
        pastedAll = pasted.size() == editor->textLength();
        pasted.clear();
    });
    if (!pastedAll)
        return 2;
    steps.run("delete2", [&] { keys(Qt::Key_Delete); });
    steps.run("undo3", [&] { keys(Qt::Key_Z, Qt::ControlModifier); });
    if (!checked(editor->textLength() > 0))
        return 5;
    // A selection grown by the keyboard offers itself anew at every key.
    steps.run("shiftup", [&] {
        keys(Qt::Key_Home, Qt::ControlModifier);
        keys(Qt::Key_A, Qt::ControlModifier);
        keys(Qt::Key_Up, Qt::ShiftModifier);
    });
    steps.run("typing", [&] {
        keys(Qt::Key_End, Qt::ControlModifier);
        for (const char c : QByteArray("[new]")) {
            QTest::keyClick(window, c);
            settle(watch);
        }
        keys(Qt::Key_Return);
        keys(Qt::Key_Home, Qt::ControlModifier);
        keys(Qt::Key_Delete);
    });
    sample["selectall+delete"] = sample["selectall"] + sample["delete"];
    sample["selectall+copy"] = sample["selectall2"] + sample["copy"];
    printSample(sample.keys(), sample);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return child(QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const bench::Arguments given = bench::runsAndFiles(argc, argv, 5);
    const int runs = given.runs;
    QString path = given.files.value(given.files.size() - 1);
    QTemporaryDir generated;
    if (path.isEmpty()) {
        path = QDir(generated.path()).filePath(QStringLiteral("50mb-98116.ini"));
        if (!bench::writeIni(path, 50000000, 98116))
            return 1;
    }

    QMap<QString, std::vector<double>> samples;
    for (int r = 0; r < runs; ++r) {
        const QMap<QString, double> s = runChild(self, path);
        for (auto it = s.begin(); it != s.end(); ++it)
            samples[it.key()].push_back(it.value());
    }
    QMap<QString, double> m;
    for (auto it = samples.cbegin(); it != samples.cend(); ++it)
        m[it.key()] = bench::median(it.value());
    std::printf("%s, %.1f MB, platform %s, %d runs; medians, seconds and MiB\n", qPrintable(QFileInfo(path).fileName()),
                double(QFileInfo(path).size()) / 1e6,
                qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? "offscreen"
                                                               : qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM")),
                runs);
    std::printf("  open %.3f\n", m["open"]);
    std::printf("  select all %.3f  delete %.3f  select all+delete %.3f  undo %.3f  redo %.3f  undo again %.3f\n",
                m["selectall"], m["delete"], m["selectall+delete"], m["undo"], m["redo"], m["undo2"]);
    std::printf("  select all %.3f  copy %.3f  select all+copy %.3f  paste elsewhere %.3f  delete %.3f  undo %.3f\n",
                m["selectall2"], m["copy"], m["selectall+copy"], m["paste"], m["delete2"], m["undo3"]);
    std::printf("  select all+shift up %.3f  typing 8 keys %.3f\n", m["shiftup"], m["typing"]);
    std::printf("  memory after each step (peak so far):");
    for (const QString &key : stepKeys)
        std::printf(" %s %.0f (%.0f)", qPrintable(key), m[key + "_rss"] / 1024, m[key + "_hwm"] / 1024);
    std::printf("\n  peak of the session %.0f MiB\n", m["typing_hwm"] / 1024);
    return 0;
}
