// The volume's kind from statfs, its mount points from /proc/self/mountinfo.
#include "platform/VolumeLayout.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace platform {
namespace {

// A path field of the mount table, with its octal escapes ("\040" for a space) undone.
std::string unescape(const char *field)
{
    std::string out;
    for (const char *p = field; *p; ++p) {
        if (p[0] == '\\' && p[1] >= '0' && p[1] <= '3' && p[2] >= '0' && p[2] <= '7' && p[3] >= '0' && p[3] <= '7') {
            out.push_back(char(((p[1] - '0') << 6) | ((p[2] - '0') << 3) | (p[3] - '0')));
            p += 3;
        } else {
            out.push_back(*p);
        }
    }
    return out;
}

} // namespace

VolumeLayout::VolumeLayout(const QByteArray &start) : m_user(::geteuid()), m_group(::getegid())
{
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(std::size_t(count), 0);
        if (::getgroups(count, groups.data()) == count)
            m_groups.insert(groups.begin(), groups.end());
    }

    char resolved[PATH_MAX];
    struct statfs fs;
    if (!::realpath(start.constData(), resolved) || ::statfs(resolved, &fs) != 0)
        return;
    readMountTable(resolved);
    const auto type = static_cast<unsigned long>(fs.f_type);
    m_entriesSuffice =
        m_knowsMountPoints && (type == EXT4_SUPER_MAGIC || type == XFS_SUPER_MAGIC || type == TMPFS_MAGIC);
}

void VolumeLayout::readMountTable(const std::string &start)
{
    FILE *table = std::fopen("/proc/self/mountinfo", "re");
    if (!table)
        return;
    // "ID PARENT MAJOR:MINOR ROOT MOUNT-POINT ...": only mount points below the start matter.
    const std::string below = start == "/" ? start : start + '/';
    std::set<std::string> points;
    char *line = nullptr;
    std::size_t capacity = 0;
    while (::getline(&line, &capacity, table) > 0) {
        char point[PATH_MAX * 4 + 1];
        if (std::sscanf(line, "%*u %*u %*u:%*u %*s %16384s", point) != 1)
            continue;
        std::string path = unescape(point);
        if (path.size() > below.size() && path.compare(0, below.size(), below) == 0)
            points.insert(std::move(path));
    }
    std::free(line);
    m_knowsMountPoints = !std::ferror(table);
    std::fclose(table);

    // A mount point inside another is out of the walk's reach, and its folder is on that other
    // mount, which must not be looked at: only the outermost ones are recorded, by the
    // identity of the folder that holds them (on the walk's own volume).
    auto insideAnother = [&](const std::string &path) {
        for (std::size_t slash = path.find('/', below.size()); slash != std::string::npos;
             slash = path.find('/', slash + 1)) {
            if (points.count(path.substr(0, slash)))
                return true;
        }
        return false;
    };
    for (const std::string &path : points) {
        if (insideAnother(path))
            continue;
        const std::size_t slash = path.rfind('/');
        const std::string holder = slash == 0 ? std::string("/") : path.substr(0, slash);
        struct stat st;
        if (::stat(holder.c_str(), &st) == 0)
            m_mountPoints[{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)}].push_back(path.substr(slash + 1));
    }
}

bool VolumeLayout::isMountPoint(const DirectoryIdentity &holder, const char *name) const
{
    if (m_mountPoints.empty())
        return false;
    const auto found = m_mountPoints.find({holder.device, holder.inode});
    if (found == m_mountPoints.end())
        return false;
    for (const std::string &point : found->second) {
        if (point == name)
            return true;
    }
    return false;
}

bool VolumeLayout::maySearch(const struct stat &directory) const
{
    // By the mode alone, also for root: where root may search more than the mode says, the
    // caller's look at each entry finds that out, only more slowly.
    if (directory.st_uid == m_user)
        return directory.st_mode & S_IXUSR;
    if (directory.st_gid == m_group || m_groups.count(directory.st_gid))
        return directory.st_mode & S_IXGRP;
    return directory.st_mode & S_IXOTH;
}

} // namespace platform
