// Reads one directory whole, with the rules of the tree walk, and closes it again.
#pragma once

#include "platform/Wildcard.h"

#include <QByteArray>
#include <cstdint>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace platform {

class VolumeLayout;

// Which directory a path named when its parent was read: the walk checks it on opening.
struct DirectoryIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const DirectoryIdentity &other) const { return device == other.device && inode == other.inode; }
    bool operator!=(const DirectoryIdentity &other) const { return !(*this == other); }
};

struct DirectoryListing
{
    struct Subdirectory
    {
        QByteArray name;
        std::uint64_t inode; // on the listed directory's own device
    };
    struct File
    {
        QByteArray name;
        std::int64_t size;
    };
    // The directory that was read (zero when it could not be opened).
    DirectoryIdentity self;
    // Real directories, not links to them, not hidden (a name starting with "."), and not
    // the mount point of another file system: a walk stays on its volume.
    std::vector<Subdirectory> subdirectories;
    // Regular files, and links to regular files (with the target's size), whose names match.
    // Hidden files are included; directories, devices, pipes and links that cannot be
    // followed (dangling, looping, or into a folder the user may not search) never are.
    std::vector<File> files;

    void clear()
    {
        self = {};
        subdirectories.clear();
        files.clear();
    }
};

// Fills listing from the directory at path (native bytes, ending in the separator). A
// directory that cannot be opened, listed or searched, or whose path is too long, leaves both
// lists empty; a listing that fails part-way keeps what had been read. Only this one
// directory is open meanwhile.
//
// With expected set, the last component of the path is never followed as a link, and a
// directory that is not the expected one (swapped since its parent was read) also reads as
// empty. Without it (the start of a walk) the path may lead through links.
//
// With a layout whose entries suffice, sub-directories are taken from the listing (their
// type and inode number) without a look at each; otherwise each is looked up.
void readDirectory(const QByteArray &path, const DirectoryIdentity *expected, const WildcardMask &mask,
                   const VolumeLayout *layout, DirectoryListing &listing);

// Opens the directory at path (ending in the separator) for reading, as readDirectory does;
// with nofollow, the last component is never followed as a link. Returns -1 on failure.
int openDirectory(const char *path, std::size_t length, bool nofollow);

// Hands out one open directory's entries, read from the kernel a buffer at a time.
class DirectoryEntries final
{
public:
    explicit DirectoryEntries(int fd) : m_fd(fd) {}
    DirectoryEntries(const DirectoryEntries &) = delete;
    DirectoryEntries &operator=(const DirectoryEntries &) = delete;

    struct Entry
    {
        const char *name; // never "." or ".."
        std::uint64_t inode;
        unsigned char type; // DT_DIR, DT_REG, DT_LNK, ... or DT_UNKNOWN
    };
    // The next entry; false at the end, or when reading fails part-way.
    bool next(Entry &entry)
    {
        for (;;) {
            if (m_position >= m_size && !refill())
                return false;
            const auto *raw = reinterpret_cast<const struct dirent64 *>(m_buffer + m_position);
            m_position += raw->d_reclen;
            const char *name = raw->d_name;
            if (name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])))
                continue;
            entry = {name, raw->d_ino, raw->d_type};
            return true;
        }
    }

private:
    bool refill();

    int m_fd;
    long m_size = 0;
    long m_position = 0;
    alignas(8) char m_buffer[32768];
};

// The walk's rules for one entry of a directory being read, shared by everything that reads
// a directory as the walk does: a mount point is left out by name and never looked at; an
// entry of unknown type is looked at (without following a link) to learn it; a hidden
// directory, a link to a directory and a directory on another file system are left out; a
// sub-directory is taken from the listing alone where the layout allows it.
class EntryClassifier final
{
public:
    // fd: the directory being read; status: its own, as fstat gave it; layout: the walk's
    // (none: each sub-directory is looked up, no mount point is known).
    EntryClassifier(int fd, const struct stat &status, const VolumeLayout *layout);

    enum class Kind {
        Ignored,      // nothing the walk enters or reports
        Subdirectory, // entered by the walk; inode on the directory's own device
        File,         // a regular file or a link: reported where its name matches and a
                      // look through it finds a regular file
        Unsearchable, // a look was denied: the directory may be listed but not searched, so
                      // none of its entries can be trusted
    };
    struct Verdict
    {
        Kind kind;
        std::uint64_t inode;
    };
    Verdict classify(const DirectoryEntries::Entry &entry) const;

private:
    int m_fd;
    DirectoryIdentity m_self;
    bool m_fromEntries;
    bool m_knowsMountPoints;
    const VolumeLayout *m_layout;
};

} // namespace platform
