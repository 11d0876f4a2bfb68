// Times the tree scanner, with its read-ahead on and off, against the minimal walker (the
// yardstick), GNU find, bfs and fd: interleaved runs, medians, on a warm cache and, where the
// page cache may be dropped, on a cold one (the scanner, the walker and fd on its own threads),
// with the scanner's ratio to fd round by round. Checks that the scanner finds exactly what the
// walker and find (under the same rules) find, counts the system calls per directory with
// strace, and reports the peak memory of a scanner walk.
//   quenvar_bench_scan TREE [RUNS] [--cold]
//   quenvar_bench_scan TREE RUNS --quick   (warm: the scanner and the walker alone)
//   quenvar_bench_scan --once scanner|scanner-ahead|walker|none TREE [REPEAT]   (for strace, perf)
#include "Bench.h"
#include "components/TreeScan.h"
#include "platform/ReadAhead.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <sched.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace bench;

// One walk by the scanner; returns the directories it entered.
long scanOnce(const QString &tree, bool readAhead, Found &found)
{
    found.clear();
    long directories = 0;
    TTreeScanner scanner(nullptr);
    scanner.setReadAhead(readAhead);
    scanner.setFileMask(QStringLiteral("*.ini"));
    scanner.OnDirectoryFound = [&](QObject *) { ++directories; };
    scanner.OnFileFound = [&](QObject *) {
        found.emplace_back(scanner.FileFoundNative().toStdString(), scanner.FileSize());
    };
    scanner.setInitialDirectory(tree);
    scanner.Scan();
    return directories;
}

long walkOnce(const std::string &root, Found &found)
{
    found.clear();
    return plainWalk(root, found);
}

int processors()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    return ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
}

bool dropCaches()
{
    ::sync();
    QFile control(QStringLiteral("/proc/sys/vm/drop_caches"));
    return control.open(QIODevice::WriteOnly) && control.write("3\n") == 2;
}

struct Tool
{
    const char *label;
    QString program;
    QStringList args;
    const char *package;
    bool cold; // also timed on a cold cache
};

// The scanner against another variant, round by round: the median ratio of their wall times
// and the spread, so that being ahead on some rounds and behind on others shows.
void printRatios(const Variant &scanner, const Variant &other)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < scanner.times.size() && i < other.times.size(); ++i)
        ratios.push_back(other.times[i] > 0 ? scanner.times[i] / other.times[i] : 0);
    if (ratios.empty())
        return;
    std::printf("  %s over %s, per round: median %.2fx, from %.2fx to %.2fx\n", scanner.label.c_str(),
                other.label.c_str(), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
}

long peakKiB(const QStringList &args)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        std::vector<QByteArray> storage;
        std::vector<char *> argv;
        argv.reserve(std::size_t(args.size()) + 2);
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

// Runs one walk of the given kind under strace -f -c; returns the calls per system call.
std::map<std::string, long> countSyscalls(const QString &mode, const QString &tree)
{
    std::map<std::string, long> calls;
    QTemporaryDir dir;
    const QString summary = dir.filePath(QStringLiteral("summary"));
    runQuiet(QStringLiteral("strace"),
             {"-f", "-c", "-o", summary, "--", QCoreApplication::applicationFilePath(), "--once", mode, tree});
    QFile file(summary);
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5 || fields.last() == "total" || fields.last() == "syscall")
            continue;
        bool ok = false;
        const long count = fields.at(3).toLong(&ok);
        if (ok)
            calls[fields.last().toStdString()] = count;
    }
    return calls;
}

void printSyscallsPerDirectory(const QString &tree, long directories)
{
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty()) {
        std::printf("system calls: strace missing (apt-get install strace)\n");
        return;
    }
    // What the process does without walking (start-up, the application object) is taken off.
    const std::map<std::string, long> base = countSyscalls(QStringLiteral("none"), tree);
    const std::vector<std::pair<const char *, QString>> modes = {{"walker", QStringLiteral("walker")},
                                                                 {"scanner, read-ahead off", QStringLiteral("scanner")},
                                                                 {"scanner, read-ahead on*", "scanner-ahead"}};
    std::vector<std::map<std::string, long>> counts;
    std::set<std::string> names;
    for (const auto &mode : modes) {
        counts.push_back(countSyscalls(mode.second, tree));
        for (auto &[name, n] : counts.back()) {
            const auto b = base.find(name);
            n -= b == base.end() ? 0 : b->second;
            if (n > directories / 100)
                names.insert(name);
        }
    }
    std::printf("system calls per directory (strace -f -c, %ld directories, start-up taken off)\n", directories);
    std::printf("  %-14s", "");
    for (const auto &mode : modes)
        std::printf(" %24s", mode.first);
    std::printf("\n");
    std::vector<double> totals(modes.size());
    for (const std::string &name : names) {
        std::printf("  %-14s", name.c_str());
        for (std::size_t i = 0; i < modes.size(); ++i) {
            const auto c = counts[i].find(name);
            const double per = c == counts[i].end() ? 0 : double(c->second) / double(directories);
            totals[i] += per;
            std::printf(" %24.2f", per);
        }
        std::printf("\n");
    }
    std::printf("  %-14s", "total");
    for (double t : totals)
        std::printf(" %24.2f", t);
    std::printf("\n  * all threads: the walk's own calls plus the helpers'\n");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each line as soon as it is known, also into a file
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args.at(1) == QLatin1String("--once")) {
        const QString &mode = args.at(2);
        Found found;
        long directories = 0;
        const int repeat = args.size() > 4 ? args.at(4).toInt() : 1; // for a profiler
        for (int i = 0; i < repeat; ++i) {
            if (mode == QLatin1String("walker"))
                directories = walkOnce(args.at(3).toStdString() + "/", found);
            else if (mode != QLatin1String("none"))
                directories = scanOnce(args.at(3), mode == QLatin1String("scanner-ahead"), found);
        }
        std::printf("%ld directories, %zu files\n", directories, found.size());
        return 0;
    }
    const bool cold = args.contains(QStringLiteral("--cold"));
    const bool quick = args.contains(QStringLiteral("--quick"));
    QStringList positional = args;
    positional.removeAll(QStringLiteral("--cold"));
    positional.removeAll(QStringLiteral("--quick"));
    if (positional.size() < 2) {
        std::fprintf(stderr, "usage: %s TREE [RUNS] [--cold] [--quick]\n", argv[0]);
        return 2;
    }
    const QString tree = positional.at(1);
    const int runs = positional.size() > 2 ? positional.at(2).toInt() : 5;
    const std::string root = tree.toStdString() + "/";

    Found scannedOff, scannedOn, walked;
    long directories = 0;
    std::vector<Variant> variants = {
        {"TTreeScanner, read-ahead off", [&] { directories = scanOnce(tree, false, scannedOff); }, {}, {}},
        {"TTreeScanner, read-ahead on", [&] { scanOnce(tree, true, scannedOn); }, {}, {}},
        {"minimal walker (the yardstick)", [&] { walkOnce(root, walked); }, {}, {}},
    };
    const std::vector<Tool> tools = {
        {"find -xdev -iname '*.ini'", QStringLiteral("find"), {tree, "-xdev", "-iname", "*.ini"}, "findutils", false},
        {"bfs -xdev -iname '*.ini'", QStringLiteral("bfs"), {tree, "-xdev", "-iname", "*.ini"}, "bfs", false},
        {"fdfind -u -j1 -g -i '*.ini'",
         QStringLiteral("fdfind"),
         {"-u", "-j1", "-g", "-i", "*.ini", tree},
         "fd-find",
         false},
        // fd's own choice of threads: one per processor this process may run on.
        {"fdfind -u -g -i '*.ini'", QStringLiteral("fdfind"), {"-u", "-g", "-i", "*.ini", tree}, "fd-find", true},
    };
    if (quick) {
        // The scanner against the walker alone, warm, for a quick look at the ratios.
        timeInterleaved(variants, runs);
        printTimes("warm cache", variants, variants[2]);
        return 0;
    }
    std::vector<Variant> coldTools;
    for (const Tool &tool : tools) {
        if (QStandardPaths::findExecutable(tool.program).isEmpty()) {
            std::printf("(%s missing: apt-get install %s)\n", qPrintable(tool.program), tool.package);
            continue;
        }
        variants.push_back({tool.label, [&tool] { runQuiet(tool.program, tool.args); }, {}, {}});
        if (tool.cold)
            coldTools.push_back(variants.back());
    }

    std::printf("tree %s; %d interleaved runs each; %d processors for this process, %u read-ahead helpers\n",
                qPrintable(tree), runs, processors(), platform::ReadAhead::helpersForThisMachine().count);
    std::vector<Variant> warm = variants;
    timeInterleaved(warm, runs);
    printTimes("warm cache (medians)", warm, warm[2]);
    for (const Variant &other : warm) {
        for (const Variant &tool : coldTools) {
            if (other.label == tool.label)
                printRatios(warm[1], other);
        }
    }

    if (cold) {
        if (!dropCaches()) {
            std::printf("cold cache: cannot drop the page cache here (needs root: echo 3 > "
                        "/proc/sys/vm/drop_caches)\n");
        } else {
            std::vector<Variant> coldRuns(variants.begin(), variants.begin() + 3);
            coldRuns.insert(coldRuns.end(), coldTools.begin(), coldTools.end());
            timeInterleaved(coldRuns, runs, [] { dropCaches(); });
            printTimes("cold cache, the page cache dropped before every run (medians)", coldRuns, coldRuns[2]);
            for (std::size_t i = 3; i < coldRuns.size(); ++i)
                printRatios(coldRuns[1], coldRuns[i]);
        }
    }

    // find under the same rules: hidden directories, directories that cannot be both read
    // and searched, and other file systems not entered; regular files and links to them.
    std::set<std::string> scannerSet, findSet, walkerSet;
    for (const auto &f : scannedOff)
        scannerSet.insert(f.first);
    for (const auto &f : walked)
        walkerSet.insert(f.first);
    QByteArray out;
    runQuiet(QStringLiteral("find"),
             {tree, "-xdev",     "-mindepth", "1",  "-type",       "d", "(",      "-name", ".*",     "-o",
              "!",  "-readable", "-o",        "!",  "-executable", ")", "-prune", "-o",    "-iname", "*.ini",
              "(",  "-type",     "f",         "-o", "-xtype",      "f", ")",      "-print"},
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
    const bool sameOnAndOff = scannedOn == scannedOff;
    const bool sameAsWalker = scannerSet == walkerSet;
    std::printf("found: scanner %zu (read-ahead on: %s), walker %zu, find (same rules) %zu", scannedOff.size(),
                sameOnAndOff ? "the same" : "DIFFERENT", walked.size(), findSet.size());
    const bool same = onlyScanner.empty() && onlyFind.empty() && sameOnAndOff && sameAsWalker;
    std::printf(same ? ": the same files\n" : ": DIFFERENT\n");
    for (std::size_t i = 0; i < std::min<std::size_t>(onlyScanner.size(), 10); ++i)
        std::printf("  only scanner: %s\n", onlyScanner[i].c_str());
    for (std::size_t i = 0; i < std::min<std::size_t>(onlyFind.size(), 10); ++i)
        std::printf("  only find:    %s\n", onlyFind[i].c_str());

    printSyscallsPerDirectory(tree, directories);
    std::printf("peak memory of a scanner walk (whole process): %ld KiB read-ahead off, %ld KiB on\n",
                peakKiB({QStringLiteral("--once"), QStringLiteral("scanner"), tree}),
                peakKiB({QStringLiteral("--once"), QStringLiteral("scanner-ahead"), tree}));
    return same ? 0 : 1;
}
