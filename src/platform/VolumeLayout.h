// What a walk needs to know about its volume to take sub-directories from the listing alone.
#pragma once

#include "platform/DirectoryReader.h"

#include <QByteArray>

#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace platform {

// Every walk takes the mount points below its start from the process's mount table, read
// once, and leaves them out by name without a look at them: a look at an unreachable
// server's mount, or a FUSE mount whose server hangs, could wait for ever, and a bind mount
// of the volume inside itself would list its files again. On the common local file systems
// (ext2/3/4, XFS, tmpfs) a directory entry's type and inode number are moreover those that a
// look at the entry would give, so the walk need not look up each sub-directory at all:
// opening it, it checks the directory's own status anyway.
class VolumeLayout final
{
public:
    // The layout for a walk from start (native bytes). Where the mount table cannot be read,
    // knowsMountPoints() is false; where the file system is of another kind too,
    // entriesSuffice() is.
    explicit VolumeLayout(const QByteArray &start);

    bool knowsMountPoints() const { return m_knowsMountPoints; }
    bool entriesSuffice() const { return m_entriesSuffice; }

    // Whether, in the directory given by its identity, the name is a mount point (as it was
    // when the walk started), of another file system or of a part of this one.
    bool isMountPoint(const DirectoryIdentity &holder, const char *name) const;

    bool maySearch(const struct stat &directory) const;

private:
    void readMountTable(const std::string &start);

    bool m_knowsMountPoints = false;
    bool m_entriesSuffice = false;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::string>> m_mountPoints;
    uid_t m_user;
    gid_t m_group;
    std::set<gid_t> m_groups;
};

} // namespace platform
