// What the benchmarks share: the yardstick walker, interleaved and median timing, running a tool.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bench {

using Found = std::vector<std::pair<std::string, std::int32_t>>;

// The yardstick: the same walk with as little as POSIX allows. Each directory is opened
// relative to its parent (kept open below it), read with getdents64, typed by d_type, and
// stat'ed only where the rules need it: a sub-directory for its device (mount points are
// not entered), a matching name for its size (and to follow a link). Names are sorted by
// strcasecmp, the cheapest stand-in for the scanner's collation.
inline bool iniName(const char *name, std::size_t n)
{
    return n >= 4 && strcasecmp(name + n - 4, ".ini") == 0;
}

class MinimalWalker
{
public:
    // Walks the tree at root (ending in "/"), appending every match; returns the number of
    // directories read.
    long walk(const std::string &root, Found &found)
    {
        m_found = &found;
        m_directories = 0;
        m_path = root;
        const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat self;
        if (fd >= 0 && ::fstat(fd, &self) == 0)
            walkOpen(fd, self.st_dev);
        else if (fd >= 0)
            ::close(fd);
        return m_directories;
    }

private:
    struct Name
    {
        std::size_t offset;
        std::size_t length;
        std::int32_t size;
    };

    void walkOpen(int fd, dev_t device)
    {
        ++m_directories;
        std::string names;
        std::vector<Name> subdirs, files;
        for (;;) {
            const long n = ::getdents64(fd, m_buffer, sizeof m_buffer);
            if (n <= 0)
                break;
            for (long at = 0; at < n;) {
                const auto *e = reinterpret_cast<const struct dirent64 *>(m_buffer + at);
                at += e->d_reclen;
                const char *name = e->d_name;
                if (name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])))
                    continue;
                struct stat st;
                if (e->d_type == DT_DIR) {
                    if (name[0] != '.' && ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == device)
                        subdirs.push_back(keep(names, name, std::strlen(name), 0));
                } else if (e->d_type == DT_REG || e->d_type == DT_LNK) {
                    const std::size_t length = std::strlen(name);
                    if (iniName(name, length) && ::fstatat(fd, name, &st, 0) == 0 && S_ISREG(st.st_mode))
                        files.push_back(keep(names, name, length, std::int32_t(st.st_size)));
                }
            }
        }
        const auto less = [&](const Name &a, const Name &b) {
            const char *x = names.data() + a.offset, *y = names.data() + b.offset;
            const int c = strcasecmp(x, y);
            return c != 0 ? c < 0 : std::strcmp(x, y) < 0;
        };
        std::sort(files.begin(), files.end(), less);
        std::sort(subdirs.begin(), subdirs.end(), less);
        for (const Name &f : files)
            m_found->emplace_back(m_path + (names.data() + f.offset), f.size);
        for (const Name &d : subdirs) {
            const char *name = names.data() + d.offset;
            const int child = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0)
                continue;
            const std::size_t length = m_path.size();
            m_path.append(name, d.length).push_back('/');
            walkOpen(child, device);
            m_path.resize(length);
        }
        ::close(fd);
    }

    static Name keep(std::string &names, const char *name, std::size_t length, std::int32_t size)
    {
        const Name kept{names.size(), length, size};
        names.append(name, length + 1);
        return kept;
    }

    Found *m_found = nullptr;
    long m_directories = 0;
    std::string m_path;
    alignas(8) char m_buffer[32768];
};

inline long plainWalk(const std::string &root, Found &found)
{
    static MinimalWalker walker;
    return walker.walk(root, found);
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Variant
{
    std::string label;
    std::function<void()> run;
    std::vector<double> times;
    std::vector<double> cpu; // of the walking thread, or of the tool's process
};

// Processor time of this thread (the walk's own, helpers not included) and of waited-for children.
inline double cpuSeconds(int who)
{
    struct rusage usage
    {
    };
    ::getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Every round runs each variant once, so that a slow spell of the machine hits them all.
// beforeEach (a cold run's dropping of the caches) is not timed; without it, a first run of
// each variant warms the caches.
inline void timeInterleaved(std::vector<Variant> &variants, int runs, const std::function<void()> &beforeEach = {})
{
    const bool cold = bool(beforeEach);
    if (!cold) {
        for (Variant &v : variants)
            v.run(); // warm the cache
    }
    for (int round = 0; round < runs; ++round) {
        for (Variant &v : variants) {
            if (cold)
                beforeEach();
            const double cpuBefore = cpuSeconds(RUSAGE_THREAD) + cpuSeconds(RUSAGE_CHILDREN);
            QElapsedTimer timer;
            timer.start();
            v.run();
            v.times.push_back(double(timer.nsecsElapsed()) / 1e9);
            v.cpu.push_back(cpuSeconds(RUSAGE_THREAD) + cpuSeconds(RUSAGE_CHILDREN) - cpuBefore);
        }
    }
}

// Per round, a variant's time over the walker's in the same round: a slow spell of this
// shared machine then weighs on both sides of each ratio.
inline double medianRatio(const std::vector<double> &times, const std::vector<double> &walker)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < times.size() && i < walker.size(); ++i)
        ratios.push_back(walker[i] > 0 ? times[i] / walker[i] : 0);
    return median(ratios);
}

// Wall time (median and fastest run) and the medians of the per-round ratios to the walker,
// for the wall time and for the walking thread's processor time.
inline void printTimes(const char *title, const std::vector<Variant> &variants, const Variant &walker)
{
    std::printf("%s\n  %-36s %9s %9s %8s %10s\n", title, "", "median", "fastest", "ratio", "cpu ratio");
    for (const Variant &v : variants) {
        std::printf("  %-36s %7.3f s %7.3f s %7.2fx %9.2fx\n", v.label.c_str(), median(v.times),
                    *std::min_element(v.times.begin(), v.times.end()), medianRatio(v.times, walker.times),
                    medianRatio(v.cpu, walker.cpu));
    }
}

template <typename F>
double timeRuns(int runs, F f)
{
    f(); // warm the cache
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    return median(times);
}

inline int runQuiet(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitCode();
}

} // namespace bench
