// Times the whole Scan command of a real, offscreen main frame (list appends, painting and
// the per-directory message pump included) against the yardstick walker and GNU find.
//   quenvar_bench_frame_scan TREE [RUNS]
#include "components/TreeScan.h"
#include "components/longlist.h"
#include "forms/Main.h"
#include "platform/Application.h"
#include "platform/Drives.h"

#include "Bench.h"

#include <QApplication>
#include <QPushButton>
#include <QStandardPaths>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::initializeApplication();
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TREE [RUNS]\n", argv[0]);
        return 2;
    }
    const QString tree = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

    TMainForm frame;
    MainForm = &frame;
    frame.resize(1000, 700);
    frame.show();
    QApplication::processEvents();
    frame.DS1->setVolumes({{tree, QString(), platform::VolumeKind::Fixed}});

    const double scan = bench::timeRuns(runs, [&] { frame.scan1Click(frame.ScanButton); });
    const int listed = frame.LLB1->Items().Count();
    bench::Found plain;
    const double yardstick = bench::timeRuns(runs, [&] {
        plain.clear();
        bench::plainWalk(tree.toStdString() + "/", plain);
    });
    std::printf("tree %s, %d runs each, median wall time on a warm cache\n", qPrintable(tree), runs);
    std::printf("  %-34s %8.3f s   %5.2fx yardstick\n", "scan1Click on the offscreen frame", scan, scan / yardstick);
    std::printf("  %-34s %8.3f s   %5.2fx\n", "yardstick (plain POSIX walk)", yardstick, 1.0);
    if (!QStandardPaths::findExecutable(QStringLiteral("find")).isEmpty()) {
        const double find = bench::timeRuns(runs, [&] {
            bench::runQuiet(QStringLiteral("find"), {tree, "-xdev", "-iname", "*.ini"});
        });
        std::printf("  %-34s %8.3f s   %5.2fx yardstick\n", "find -xdev -iname '*.ini'", find, find / yardstick);
        std::printf("  scan1Click / find: %.2fx\n", scan / find);
    } else {
        std::printf("  find: missing (apt-get install findutils)\n");
    }
    std::printf("listed %d entries (yardstick found %zu)\n", listed, plain.size());
    return listed == int(plain.size()) ? 0 : 1;
}
