// Times File > Save of a big document over its own file, as the user saves it: a real shown
// offscreen main frame, the file opened through File > Open, a character typed, then Save
// chosen again and again. Reports the wall time and the process's processor time of each
// save (medians), and how much the process's peak memory grew over the open.
//   quenvar_bench_save [RUNS] [LINES_PER_PARAGRAPH] [FILE]
// Without a file it saves the 50 MB generated INI file of the document benchmarks.
#include "Bench.h"
#include "IniFiles.h"
#include "Session.h"
#include "forms/Main.h"
#include "forms/Unit1.h"
#include "platform/Application.h"
#include "platform/FileDialogs.h"
#include "platform/FileTextEdit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

namespace {

using bench::statusKb;

void resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

double processCpu()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::initializeApplication();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    if (argc > 2)
        platform::FileTextEdit::setDefaultLinesPerParagraph(std::atoi(argv[2]));
    QTemporaryDir generated(QDir::currentPath() + QStringLiteral("/quenvar-bench-save-XXXXXX"));
    QString path;
    if (argc > 3) {
        path = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();
    } else {
        path = generated.filePath(QStringLiteral("50mb-98116.ini"));
        if (!bench::writeIni(path, 50000000, 98116))
            return 1;
    }

    TMainForm frame;
    MainForm = &frame;
    frame.resize(1000, 700);
    frame.show();
    QApplication::processEvents();
    platform::setFileDialogHandler([path](platform::FileDialogKind, QWidget *, const QString &) { return path; });
    frame.FileOpenItem->trigger();
    QApplication::processEvents();
    TEditForm *doc = frame.ActiveMDIChild();
    if (!doc || doc->DocumentName() != path)
        return 1;
    doc->RE1->textCursor().insertText(QStringLiteral("x"));
    QApplication::processEvents();

    const long beforeKb = statusKb("VmRSS");
    resetPeak();
    std::vector<double> walls, cpus;
    for (int i = 0; i < runs; ++i) {
        const double cpu = processCpu();
        QElapsedTimer timer;
        timer.start();
        frame.FileSaveItem->trigger();
        QApplication::processEvents();
        walls.push_back(double(timer.nsecsElapsed()) / 1e9);
        cpus.push_back(processCpu() - cpu);
        if (doc->IsModified())
            return 1;
    }
    const long peakKb = statusKb("VmHWM");
    std::printf("%s, %d lines a paragraph, %d saves: first %.3f s, median %.3f s (fastest %.3f s), processor "
                "%.3f s, peak memory +%.0f MiB over the open document\n",
                qPrintable(QFileInfo(path).fileName()), platform::FileTextEdit::defaultLinesPerParagraph(), runs,
                walls.front(), bench::median(walls), *std::min_element(walls.begin(), walls.end()), bench::median(cpus),
                double(peakKb - beforeKb) / 1024.0);
    return 0;
}
