// Reads one directory whole, with the rules of the tree walk, and closes it again.
#pragma once

#include "platform/Wildcard.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace platform {

struct DirectoryListing
{
    struct File
    {
        QByteArray name;
        std::int64_t size;
    };
    // Real directories, not links to them, not hidden (a name starting with "."), and not
    // the mount point of another file system: a walk stays on its volume.
    std::vector<QByteArray> subdirectories;
    // Regular files, and links to regular files (with the target's size), whose names match.
    // Hidden files are included; directories, devices, pipes and dangling links never are.
    std::vector<File> files;

    void clear()
    {
        subdirectories.clear();
        files.clear();
    }
};

// Fills listing from the directory at path (native bytes). A directory that cannot be
// opened, listed or searched, or whose path is too long, leaves both lists empty; a listing
// that fails part-way keeps what had been read. Only this one directory is open meanwhile.
void readDirectory(const QByteArray &path, const WildcardMask &mask, DirectoryListing &listing);

} // namespace platform
