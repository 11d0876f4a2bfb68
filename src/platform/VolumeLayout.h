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

// On the common local file systems (ext2/3/4, XFS, tmpfs) a directory entry's type and inode
// number are those that a look at the entry would give, and a sub-directory is on another
// file system only where something is mounted on it. With the process's mount table read
// once, the walk then leaves out the mount points by name and need not look up each
// sub-directory: opening it, it checks the directory's own status anyway.
class VolumeLayout final
{
public:
    // The layout for a walk from start (native bytes). Where the file system is of another
    // kind, or the mount table cannot be read, entriesSuffice() is false.
    explicit VolumeLayout(const QByteArray &start);

    bool entriesSuffice() const { return m_entriesSuffice; }

    // Whether, in the directory given by its identity, the name is a mount point of another
    // file system (as it was when the walk started).
    bool isMountPoint(const DirectoryIdentity &holder, const char *name) const;

    // Whether the mode of a directory lets this process search it. When it says no, the
    // caller looks at each entry instead, which tells for sure. (An access list that denies
    // what the mode allows is not seen here: the sub-directories of such a directory are
    // reported and then look empty, as they cannot be opened.)
    bool maySearch(const struct stat &directory) const;

private:
    void readMountTable(const std::string &start);

    bool m_entriesSuffice = false;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::string>> m_mountPoints;
    uid_t m_user;
    gid_t m_group;
    std::set<gid_t> m_groups;
};

} // namespace platform
