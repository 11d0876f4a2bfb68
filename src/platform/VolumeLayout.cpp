// The volume's kind from statfs, its mount points from /proc/self/mountinfo.
#include "platform/VolumeLayout.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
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

    struct statfs fs;
    if (::statfs(start.constData(), &fs) != 0)
        return;
    const auto type = static_cast<unsigned long>(fs.f_type);
    if (type != EXT4_SUPER_MAGIC && type != XFS_SUPER_MAGIC && type != TMPFS_MAGIC)
        return;
    char resolved[PATH_MAX];
    if (!::realpath(start.constData(), resolved))
        return;
    readMountTable(resolved);
}

void VolumeLayout::readMountTable(const std::string &start)
{
    FILE *table = std::fopen("/proc/self/mountinfo", "re");
    if (!table)
        return;
    const std::string below = start == "/" ? start : start + '/';
    char *line = nullptr;
    std::size_t capacity = 0;
    while (::getline(&line, &capacity, table) > 0) {
        // "ID PARENT MAJOR:MINOR ROOT MOUNT-POINT ...": only mount points below the start
        // matter, and only those of another device than the directory that holds them.
        unsigned major = 0, minor = 0;
        char point[PATH_MAX * 4 + 1];
        if (std::sscanf(line, "%*u %*u %u:%u %*s %16384s", &major, &minor, point) != 3)
            continue;
        const std::string path = unescape(point);
        if (path.size() <= below.size() || path.compare(0, below.size(), below) != 0)
            continue;
        const std::size_t slash = path.rfind('/');
        const std::string holder = slash == 0 ? std::string("/") : path.substr(0, slash);
        struct stat st;
        if (::stat(holder.c_str(), &st) != 0 || st.st_dev == makedev(major, minor))
            continue;
        m_mountPoints[{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)}].push_back(path.substr(slash + 1));
    }
    std::free(line);
    m_entriesSuffice = !std::ferror(table);
    std::fclose(table);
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
