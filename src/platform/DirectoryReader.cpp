// Directory listing straight from getdents64, with the kernel's entry types, so that only
// what matters is stat'ed: sub-directories (for their device) and matching names.
#include "platform/DirectoryReader.h"

#include "platform/FileDescriptor.h"
#include "platform/VolumeLayout.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// After a look at a name failed with EACCES: whether that says the directory itself may not
// be searched (every look fails), rather than that a link's target may not be examined.
bool directoryIsUnsearchable(int fd, const char *name)
{
    struct stat st;
    return ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == EACCES;
}

} // namespace

int openDirectory(const char *path, std::size_t length, bool nofollow)
{
    // The path as the walk holds it, separator included, must fit the platform's limit.
    char name[PATH_MAX];
    if (length == 0 || length >= sizeof name) {
        errno = ENAMETOOLONG;
        return -1;
    }
    // A trailing separator would make the kernel follow a link in the last component, so
    // the name is opened without it (the root stays "/").
    if (length > 1 && path[length - 1] == '/')
        --length;
    std::memcpy(name, path, length);
    name[length] = '\0';
    return ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (nofollow ? O_NOFOLLOW : 0));
}

bool DirectoryEntries::refill()
{
    m_size = ::getdents64(m_fd, m_buffer, sizeof m_buffer);
    m_position = 0;
    return m_size > 0; // false at the end, or on a failure part-way
}

EntryClassifier::EntryClassifier(int fd, const struct stat &status, const VolumeLayout *layout)
    : m_fd(fd),
      m_self{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)},
      // In a directory that may be searched, on a volume whose entries tell their type and
      // inode, a sub-directory needs no look of its own: its own status, when the walk opens
      // it, is checked against what is recorded here.
      m_fromEntries(layout && layout->entriesSuffice() && layout->maySearch(status)),
      // A mount point is never looked at: its server may never answer.
      m_knowsMountPoints(layout && layout->knowsMountPoints()),
      m_layout(layout)
{}

EntryClassifier::Verdict EntryClassifier::classify(const DirectoryEntries::Entry &entry) const
{
    const char *name = entry.name;
    unsigned char type = entry.type;
    struct stat st;
    bool statted = false;

    if ((type == DT_UNKNOWN || type == DT_DIR) && m_knowsMountPoints && m_layout->isMountPoint(m_self, name))
        return {Kind::Ignored, 0};
    if (type == DT_UNKNOWN) {
        if (::fstatat(m_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return {errno == EACCES ? Kind::Unsearchable : Kind::Ignored, 0};
        statted = true;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : 0;
    }

    if (type == DT_REG || type == DT_LNK)
        return {Kind::File, 0};
    if (type != DT_DIR || name[0] == '.')
        return {Kind::Ignored, 0}; // not a directory, or a hidden one
    if (m_fromEntries && !statted)
        return {Kind::Subdirectory, entry.inode};
    if (!statted && ::fstatat(m_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {errno == EACCES ? Kind::Unsearchable : Kind::Ignored, 0}; // or gone since it was listed
    if (S_ISDIR(st.st_mode) && st.st_dev == dev_t(m_self.device))
        return {Kind::Subdirectory, std::uint64_t(st.st_ino)};
    return {Kind::Ignored, 0};
}

void readDirectory(const QByteArray &path, const DirectoryIdentity *expected, const WildcardMask &mask,
                   const VolumeLayout *layout, DirectoryListing &listing)
{
    listing.clear();
    const FileDescriptor dir(openDirectory(path.constData(), std::size_t(path.size()), expected != nullptr));
    if (dir.get() < 0)
        return;
    const int fd = dir.get();
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return;
    const DirectoryIdentity self{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
    if (expected && self != *expected)
        return; // not the directory that its parent held: never walk into it
    listing.self = self;

    // A directory that can be listed but not searched gives no trustworthy entries at all,
    // so a denied look at one entry empties the whole listing.
    const EntryClassifier classifier(fd, st, layout);
    DirectoryEntries entries(fd);
    DirectoryEntries::Entry entry;
    while (entries.next(entry)) {
        const EntryClassifier::Verdict verdict = classifier.classify(entry);
        switch (verdict.kind) {
        case EntryClassifier::Kind::Ignored:
            break;
        case EntryClassifier::Kind::Unsearchable:
            return listing.clear();
        case EntryClassifier::Kind::Subdirectory:
            listing.subdirectories.push_back({QByteArray(entry.name), verdict.inode});
            break;
        case EntryClassifier::Kind::File: {
            const qsizetype length = qsizetype(std::strlen(entry.name));
            if (!mask.matches(entry.name, length))
                break;
            if (::fstatat(fd, entry.name, &st, 0) != 0) {
                if (errno == EACCES && directoryIsUnsearchable(fd, entry.name))
                    return listing.clear();
                break; // a link that cannot be followed, or gone: only this entry is left out
            }
            if (S_ISREG(st.st_mode))
                listing.files.push_back({QByteArray(entry.name, length), std::int64_t(st.st_size)});
            break;
        }
        }
    }
}

} // namespace platform
