// What the benchmarks share: the yardstick walker, median timing and running a tool.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace bench {

using Found = std::vector<std::pair<std::string, std::int32_t>>;

// The yardstick: the same walk written as plainly as possible with POSIX calls.
inline bool iniName(const char *name)
{
    const std::size_t n = std::strlen(name);
    return n >= 4 && strcasecmp(name + n - 4, ".ini") == 0;
}

inline bool caseLess(const std::string &a, const std::string &b)
{
    const int c = strcasecmp(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
}

inline void plainWalk(const std::string &dir, Found &found)
{
    std::vector<std::string> subdirs;
    std::vector<std::pair<std::string, std::int32_t>> files;
    if (DIR *d = ::opendir(dir.c_str())) {
        const int fd = ::dirfd(d);
        struct stat self, st;
        ::fstat(fd, &self);
        while (const dirent *e = ::readdir(d)) {
            const char *name = e->d_name;
            if (name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])))
                continue;
            if (e->d_type == DT_DIR) {
                if (name[0] != '.' && ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == self.st_dev)
                    subdirs.emplace_back(name);
            } else if ((e->d_type == DT_REG || e->d_type == DT_LNK) && iniName(name)) {
                if (::fstatat(fd, name, &st, 0) == 0 && S_ISREG(st.st_mode))
                    files.emplace_back(name, std::int32_t(st.st_size));
            }
        }
        ::closedir(d);
    }
    std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return caseLess(a.first, b.first); });
    std::sort(subdirs.begin(), subdirs.end(), caseLess);
    for (auto &f : files)
        found.emplace_back(dir + f.first, f.second);
    files.clear();
    files.shrink_to_fit();
    for (const auto &s : subdirs)
        plainWalk(dir + s + "/", found);
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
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
