// Times the whole Scan command of a real, offscreen main frame (list appends, painting and
// the per-directory message pump included) against the yardstick walker, with the tree
// scanner alone beside them in the same process under the same shown frame: interleaved
// rounds, medians of the per-round ratios. Reports what the frame paints during a scan.
//   quenvar_bench_frame_scan TREE [RUNS]
#include "Bench.h"
#include "components/TreeScan.h"
#include "components/longlist.h"
#include "forms/Main.h"
#include "platform/Application.h"
#include "platform/Drives.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QStandardPaths>

#include <cstdio>
#include <map>

namespace {

// Counts the paint events that each widget of the frame receives.
class PaintCount final : public QObject
{
public:
    std::map<QString, int> paints;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const QString name = watched->objectName();
            ++paints[QString::fromLatin1(watched->metaObject()->className()) +
                     (name.isEmpty() ? QString() : QLatin1Char(' ') + name)];
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::initializeApplication();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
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

    bench::Found plain;
    long scannerFound = 0;
    std::vector<bench::Variant> variants = {
        {"scan1Click on the offscreen frame", [&] { frame.scan1Click(frame.ScanButton); }, {}, {}},
        {"the tree scanner alone",
         [&] {
             TTreeScanner scanner(nullptr);
             scanner.setFileMask(QStringLiteral("*.ini"));
             scannerFound = 0;
             scanner.OnFileFound = [&](QObject *) { ++scannerFound; };
             scanner.setInitialDirectory(tree);
             scanner.Scan();
         },
         {},
         {}},
        {"minimal walker (the yardstick)",
         [&] {
             plain.clear();
             bench::plainWalk(tree.toStdString() + "/", plain);
         },
         {},
         {}},
    };
    PaintCount paints;
    app.installEventFilter(&paints);
    bench::timeInterleaved(variants, runs);
    app.removeEventFilter(&paints);
    const int listed = frame.LLB1->Items().Count();

    std::printf("tree %s, %d interleaved rounds, warm cache\n", qPrintable(tree), runs);
    bench::printTimes("wall time (medians)", variants, variants[2]);
    if (!QStandardPaths::findExecutable(QStringLiteral("find")).isEmpty()) {
        const double find = bench::timeRuns(runs, [&] {
            bench::runQuiet(QStringLiteral("find"), {tree, "-xdev", "-iname", "*.ini"});
        });
        std::printf("  %-36s %7.3f s\n", "find -xdev -iname '*.ini'", find);
    } else {
        std::printf("  find: missing (apt-get install findutils)\n");
    }
    std::printf("paint events a scan (the frame's and the scanner's runs together, by widget):\n");
    for (const auto &[name, count] : paints.paints)
        std::printf("  %-44s %6.1f\n", qPrintable(name), double(count) / double(runs + 1));
    std::printf("listed %d entries (scanner alone %ld, yardstick %zu)\n", listed, scannerFound, plain.size());
    return listed == int(plain.size()) && scannerFound == long(plain.size()) ? 0 : 1;
}
