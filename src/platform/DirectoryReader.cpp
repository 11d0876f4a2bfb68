// Directory listing with readdir's entry types, so that only what matters is stat'ed.
#include "platform/DirectoryReader.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {
namespace {

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]));
}

class OpenDirectory
{
public:
    explicit OpenDirectory(const char *path) : m_dir(::opendir(path)) {}
    ~OpenDirectory()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    OpenDirectory(const OpenDirectory &) = delete;
    OpenDirectory &operator=(const OpenDirectory &) = delete;

    DIR *get() const { return m_dir; }

private:
    DIR *m_dir;
};

} // namespace

void readDirectory(const QByteArray &path, const WildcardMask &mask, DirectoryListing &listing)
{
    listing.clear();
    OpenDirectory dir(path.constData());
    if (!dir.get())
        return;
    const int fd = ::dirfd(dir.get());
    struct stat self;
    if (::fstat(fd, &self) != 0)
        return;

    // A directory that can be listed but not searched gives no trustworthy entries at all,
    // so a denied look at one entry empties the whole listing.

    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir.get());
        if (!entry)
            break; // the end, or a failure part-way: keep what was read
        const char *name = entry->d_name;
        if (isDotOrDotDot(name))
            continue;
        const qsizetype length = qsizetype(std::strlen(name));
        unsigned char type = entry->d_type;
        struct stat st;

        if (type == DT_UNKNOWN) {
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == EACCES)
                    return listing.clear();
                continue;
            }
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : 0;
        }

        if (type == DT_DIR) {
            if (name[0] == '.')
                continue; // hidden
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == EACCES)
                    return listing.clear();
                continue; // gone since it was listed
            }
            if (S_ISDIR(st.st_mode) && st.st_dev == self.st_dev)
                listing.subdirectories.emplace_back(name, length);
        } else if (type == DT_REG || type == DT_LNK) {
            if (!mask.matches(name, length))
                continue;
            if (::fstatat(fd, name, &st, 0) != 0) {
                if (errno == EACCES)
                    return listing.clear();
                continue; // dangling link, or gone
            }
            if (S_ISREG(st.st_mode))
                listing.files.push_back({QByteArray(name, length), std::int64_t(st.st_size)});
        }
    }
}

} // namespace platform
