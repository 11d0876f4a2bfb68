// Times the tree scanner against a plain POSIX walker with the same rules (the yardstick),
// GNU find, bfs and fd, side by side on a warm cache, and checks that the scanner finds
// exactly what find finds under the same rules.
//   quenvar_bench_scan TREE [RUNS]
//   quenvar_bench_scan --scanner-only TREE   (one counting walk; for the peak-memory figure)
#include "components/TreeScan.h"
#include "platform/NativePath.h"

#include "Bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace bench;

long peakKiB(const QStringList &args)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        std::vector<QByteArray> storage;
        std::vector<char *> argv;
        storage.push_back(QCoreApplication::applicationFilePath().toLocal8Bit());
        for (const QString &a : args)
            storage.push_back(a.toLocal8Bit());
        for (auto &s : storage)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage
    {
    };
    ::wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--scanner-only")) {
        TTreeScanner scanner(nullptr);
        scanner.setFileMask(QStringLiteral("*.ini"));
        long count = 0;
        scanner.OnFileFound = [&](QObject *) { ++count; };
        scanner.setInitialDirectory(args.at(2));
        scanner.Scan();
        std::printf("%ld\n", count);
        return 0;
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s TREE [RUNS]\n", argv[0]);
        return 2;
    }
    const QString tree = args.at(1);
    const int runs = args.size() > 2 ? args.at(2).toInt() : 5;
    const std::string root = tree.toStdString() + "/";

    Found scanned;
    const double scanner = timeRuns(runs, [&] {
        scanned.clear();
        TTreeScanner ts(nullptr);
        ts.setFileMask(QStringLiteral("*.ini"));
        ts.OnFileFound = [&](QObject *) { scanned.emplace_back(ts.FileFoundNative().toStdString(), ts.FileSize()); };
        ts.setInitialDirectory(tree);
        ts.Scan();
    });
    Found plain;
    const double yardstick = timeRuns(runs, [&] {
        plain.clear();
        plainWalk(root, plain);
    });

    std::printf("tree %s, %d runs each, median wall time on a warm cache\n", qPrintable(tree), runs);
    std::printf("  %-34s %8.3f s   %5.2fx yardstick\n", "TTreeScanner (message pump on)", scanner, scanner / yardstick);
    std::printf("  %-34s %8.3f s   %5.2fx\n", "yardstick (plain POSIX walk)", yardstick, 1.0);

    struct Tool
    {
        const char *label;
        QString program;
        QStringList args;
    };
    const std::vector<Tool> tools = {
        {"find -xdev -iname '*.ini'", QStringLiteral("find"), {tree, "-xdev", "-iname", "*.ini"}},
        {"bfs -xdev -iname '*.ini'", QStringLiteral("bfs"), {tree, "-xdev", "-iname", "*.ini"}},
        {"fdfind -u -j1 -g -i '*.ini'", QStringLiteral("fdfind"), {"-u", "-j1", "-g", "-i", "*.ini", tree}},
    };
    double findTime = 0;
    for (const Tool &tool : tools) {
        if (QStandardPaths::findExecutable(tool.program).isEmpty()) {
            std::printf("  %-34s   missing: apt-get install %s\n", tool.label,
                        tool.program == QLatin1String("fdfind") ? "fd-find" : qPrintable(tool.program));
            continue;
        }
        const double t = timeRuns(runs, [&] { runQuiet(tool.program, tool.args); });
        if (tool.program == QLatin1String("find"))
            findTime = t;
        std::printf("  %-34s %8.3f s   %5.2fx yardstick\n", tool.label, t, t / yardstick);
    }
    if (findTime > 0)
        std::printf("  scanner / find: %.2fx\n", scanner / findTime);

    // The same rules with find: hidden directories and other file systems not entered,
    // regular files and links to them.
    std::set<std::string> scannerSet, findSet;
    for (const auto &f : scanned)
        scannerSet.insert(f.first);
    QByteArray out;
    runQuiet(QStringLiteral("find"),
             {tree,     "-xdev", "-mindepth", "1",     "-name", ".*", "-type",  "d", "-prune", "-o",
              "-iname", "*.ini", "(",         "-type", "f",     "-o", "-xtype", "f", ")",      "-print"},
             &out);
    for (const QByteArray &line : out.split('\n')) {
        if (!line.isEmpty())
            findSet.insert(line.toStdString());
    }
    std::vector<std::string> onlyScanner, onlyFind;
    std::set_difference(scannerSet.begin(), scannerSet.end(), findSet.begin(), findSet.end(),
                        std::back_inserter(onlyScanner));
    std::set_difference(findSet.begin(), findSet.end(), scannerSet.begin(), scannerSet.end(),
                        std::back_inserter(onlyFind));
    std::printf("found: scanner %zu, yardstick %zu, find (same rules) %zu", scanned.size(), plain.size(),
                findSet.size());
    if (onlyScanner.empty() && onlyFind.empty()) {
        std::printf(": the same files\n");
    } else {
        std::printf(": DIFFERENT\n");
        for (std::size_t i = 0; i < std::min<std::size_t>(onlyScanner.size(), 10); ++i)
            std::printf("  only scanner: %s\n", onlyScanner[i].c_str());
        for (std::size_t i = 0; i < std::min<std::size_t>(onlyFind.size(), 10); ++i)
            std::printf("  only find:    %s\n", onlyFind[i].c_str());
    }
    std::printf("peak memory of a counting scanner walk (whole process): %ld KiB\n",
                peakKiB({QStringLiteral("--scanner-only"), tree}));
    return onlyScanner.empty() && onlyFind.empty() ? 0 : 1;
}
