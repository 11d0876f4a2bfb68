// Atomic and in-place saving with POSIX calls.
#include "platform/FileSaving.h"

#include "platform/Exception.h"
#include "platform/FileDescriptor.h"
#include "platform/NativePath.h"

#include <QCoreApplication>
#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <thread>

namespace platform {
namespace {

[[noreturn]] void cannotCreate(const QByteArray &path)
{
    throw Exception(
        QCoreApplication::translate("platform::FileSaving", "Cannot create file %1").arg(displayPath(path)));
}

[[noreturn]] void failedToSave()
{
    throw Exception(QCoreApplication::translate("platform::FileSaving", "Failed to Save Stream"));
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// How far a new file's bytes may run ahead of the disk: beyond that the kernel is asked to
// start writing them out, so that the flush at the end waits for the last part only, not
// for the whole file after it has all been made.
constexpr qint64 writeBehind = qint64(4) << 20;

// Appends the source's bytes to a new file. False when a write fails, errno telling why.
bool writeSource(int fd, const ByteSource &source)
{
    qint64 written = 0;
    qint64 handedToDisk = 0;
    int error = 0;
    const bool done = source.writeTo([&](QByteArrayView chunk) {
        if (!writeAll(fd, chunk)) {
            error = errno;
            return false;
        }
        written += chunk.size();
        if (written - handedToDisk >= writeBehind) {
            // Only starts the writing: waiting here could take a write error that the final
            // fsync must report.
            ::sync_file_range(fd, off_t(handedToDisk), off_t(written - handedToDisk), SYNC_FILE_RANGE_WRITE);
            handedToDisk = written;
        }
        return true;
    });
    if (!done)
        errno = error;
    return done;
}

// Where a save writes: the path itself, or the end of its chain of symbolic links.
struct Destination
{
    QByteArray path;
    bool exists = false;
    struct stat st = {};
};

// The end of the link chain at path; nothing when the chain loops, or ends in a name whose
// folder does not exist or cannot be looked at.
std::optional<Destination> destinationOf(const QByteArray &path)
{
    QByteArray current = path;
    for (int hops = 0; hops <= 40; ++hops) { // the kernel's own limit for a chain
        Destination d;
        d.path = current;
        if (::lstat(current.constData(), &d.st) != 0) {
            struct stat folder;
            if (errno != ENOENT || ::stat(folderOf(current).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode))
                return std::nullopt;
            return d;
        }
        if (!S_ISLNK(d.st.st_mode)) {
            d.exists = true;
            return d;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(current.constData(), target, sizeof target);
        if (n <= 0 || n == ssize_t(sizeof target))
            return std::nullopt;
        const QByteArray next(target, int(n));
        current = next.startsWith('/') ? next : folderOf(current) + '/' + next;
    }
    return std::nullopt;
}

// Makes the new file carry the old one's extended attributes and ACLs, and nothing else.
// False when one that matters could not be copied: the file must then be written in place.
bool copyAttributes(const QByteArray &from, int to)
{
    auto names = [](ssize_t size, const QByteArray &list) {
        QList<QByteArray> out;
        for (const QByteArray &name : list.left(size).split('\0')) {
            if (!name.isEmpty())
                out.append(name);
        }
        return out;
    };
    // Security labels are the system's to set, and only privileged processes see trusted.*.
    auto managedBySystem = [](const QByteArray &name) {
        return name.startsWith("security.") || name.startsWith("trusted.");
    };

    QByteArray list(65536, Qt::Uninitialized);
    const ssize_t oldSize = ::llistxattr(from.constData(), list.data(), size_t(list.size()));
    if (oldSize < 0 && errno != ENOTSUP)
        return false;
    const QList<QByteArray> old = oldSize > 0 ? names(oldSize, list) : QList<QByteArray>();

    // A default ACL of the folder may have given the new file an access ACL of its own.
    const ssize_t newSize = ::flistxattr(to, list.data(), size_t(list.size()));
    for (const QByteArray &name : newSize > 0 ? names(newSize, list) : QList<QByteArray>()) {
        if (!old.contains(name) && !managedBySystem(name) && ::fremovexattr(to, name.constData()) != 0)
            return false;
    }

    QByteArray value(65536, Qt::Uninitialized);
    for (const QByteArray &name : old) {
        const ssize_t n = ::lgetxattr(from.constData(), name.constData(), value.data(), size_t(value.size()));
        const bool copied = n >= 0 && ::fsetxattr(to, name.constData(), value.constData(), size_t(n), 0) == 0;
        if (!copied && !managedBySystem(name))
            return false;
    }
    return true;
}

// Gives a new file the old one's owner, group, permissions and attributes. The owner may be
// kept only by a privileged user, the group only by a member of it; otherwise the new file
// is the saving user's, as any editor's save makes it.
bool copyMetadata(const Destination &old, int to)
{
    if (::fchown(to, old.st.st_uid, old.st.st_gid) != 0 && ::fchown(to, uid_t(-1), old.st.st_gid) != 0) {
        // Kept as the saving user's.
    }
    return ::fchmod(to, old.st.st_mode & 07777) == 0 && copyAttributes(old.path, to);
}

// Writes all of data at the offset; false, with errno set, when the file system refuses.
bool writeAllAt(int fd, const char *data, qsizetype size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

// The file's whole contents, read from its start; false when they cannot be read.
bool readWhole(int fd, QByteArray &contents)
{
    // A file held for putting back must fit in memory beside the new text.
    constexpr qsizetype largest = qsizetype(1) << 30;
    contents.clear();
    char buffer[65536];
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || contents.size() + n > largest)
            return false;
        if (n == 0)
            return true;
        contents.append(buffer, qsizetype(n));
        offset += n;
    }
}

bool diskFull(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// Where a file ends before it is written: its own type, so that it is not taken for the size
// to be written beside it.
struct OldEnd
{
    off_t offset;
};

// Secures the blocks for size bytes before the old contents are overwritten, so that a full
// disk or quota fails here, with the old contents whole. Where the file system cannot reserve
// (FUSE, vfat, NFS), the file is extended with zeros past its old end instead, and cut back
// to it when they do not fit.
void reserveSpace(int fd, qint64 size, OldEnd oldEnd)
{
    const off_t oldSize = oldEnd.offset;
    if (size == 0)
        return;
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) == 0)
        return;
    if (diskFull(errno))
        failedToSave();
    if (off_t(size) <= oldSize)
        return;
    static const QByteArray zeros(65536, '\0');
    bool reserved = true;
    for (off_t offset = oldSize; reserved && offset < off_t(size); offset += zeros.size())
        reserved =
            writeAllAt(fd, zeros.constData(), qsizetype(qMin(qint64(zeros.size()), qint64(size - offset))), offset);
    // A network file system may tell of a full disk only when the blocks go out.
    if (reserved && ::fsync(fd) == 0)
        return;
    if (::ftruncate(fd, oldSize) != 0) {
        // The zeros stay past the end; the old contents before them are whole.
    }
    failedToSave();
}

// Puts the old contents back after a write that failed part-way, as far as the disk lets.
void restore(int fd, const QByteArray &old)
{
    if (writeAllAt(fd, old.constData(), old.size(), 0) && ::ftruncate(fd, off_t(old.size())) == 0)
        ::fsync(fd);
}

// Overwrites the file where it stands: the space first, then the bytes, then the new end.
// The old contents are held meanwhile, so that a failure part-way puts them back; a file
// whose contents cannot be read back is not written in place at all.
FileStamp writeInPlace(const QByteArray &shown, const Destination &target, const ByteSource &bytes)
{
    FileDescriptor fd(::open(target.path.constData(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    QByteArray old;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || !readWhole(fd.get(), old))
        cannotCreate(shown);
    reserveSpace(fd.get(), bytes.size(), OldEnd{off_t(old.size())});
    off_t end = 0;
    const bool whole = bytes.writeTo([&](QByteArrayView chunk) {
        if (!writeAllAt(fd.get(), chunk.data(), chunk.size(), end))
            return false;
        end += off_t(chunk.size());
        return true;
    });
    if (!whole || ::ftruncate(fd.get(), end) != 0 || ::fsync(fd.get()) != 0) {
        restore(fd.get(), old);
        failedToSave();
    }
    const FileStamp written = ::fstat(fd.get(), &st) == 0 ? FileStamp::of(st) : FileStamp();
    if (!fd.close())
        failedToSave();
    return written;
}

// A short random hidden name in the folder, whatever the length of the target's name.
QByteArray temporaryName(const QByteArray &folder)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = folder + "/.quenvar.";
    for (int i = 0; i < 8; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

// Gives an unnamed temporary file the name, which must not exist yet.
bool linkUnnamed(int fd, const QByteArray &name)
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    return errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0;
}

enum class Replacement { Done, Unsupported, WriteInPlace };

// Closes the descriptor on a thread of its own: for the last hold on a big file that is gone,
// the kernel takes tens of milliseconds to free its blocks and cached pages.
void letGoInBackground(FileDescriptor &held)
{
    if (!held.valid())
        return;
    const int fd = held.release();
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error &) {
        ::close(fd); // no thread to be had: here, then
    }
}

// A named temporary file removed again when the save does not get to rename it.
class TemporaryName final
{
public:
    TemporaryName() = default;
    ~TemporaryName()
    {
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }
    Q_DISABLE_COPY_MOVE(TemporaryName)

    void set(const QByteArray &name) { m_name = name; }
    const QByteArray &get() const { return m_name; }
    void forget() { m_name.clear(); }

private:
    QByteArray m_name;
};

// The stamp of the new file, taken before it is given its name.
Replacement writeReplacement(const Destination &target, const ByteSource &bytes, bool unnamed, FileStamp &written)
{
    const QByteArray folder = folderOf(target.path);
    // The kernel applies the umask and the folder's default ACL to a new file's mode.
    const mode_t mode = target.exists ? 0600 : 0666;
    FileDescriptor fd;
    TemporaryName name;
    if (unnamed) {
        fd.reset(::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (!fd.valid())
            return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? Replacement::Unsupported
                                                                             : Replacement::WriteInPlace;
    } else {
        for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
            const QByteArray candidate = temporaryName(folder);
            fd.reset(::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (fd.valid())
                name.set(candidate);
            else if (errno != EEXIST)
                return Replacement::WriteInPlace;
        }
        if (!fd.valid())
            return Replacement::WriteInPlace;
    }

    if (!writeSource(fd.get(), bytes)) {
        // With no room for a second copy, the reserved in-place write may still fit.
        if (target.exists && (errno == ENOSPC || errno == EDQUOT))
            return Replacement::WriteInPlace;
        failedToSave();
    }
    if (target.exists && !copyMetadata(target, fd.get()))
        return Replacement::WriteInPlace;
    struct stat st;
    if (::fsync(fd.get()) != 0 || ::fstat(fd.get(), &st) != 0)
        failedToSave();
    written = FileStamp::of(st);

    if (unnamed) {
        // A new file takes its name at once; an existing one is replaced through a short name.
        // Where the kernel will not link it (no /proc), a named temporary file is made instead.
        if (!target.exists) {
            if (linkUnnamed(fd.get(), target.path))
                return Replacement::Done;
            if (errno != EEXIST)
                return Replacement::Unsupported;
        }
        for (int attempt = 0; attempt < 100 && name.get().isEmpty(); ++attempt) {
            const QByteArray candidate = temporaryName(folder);
            if (linkUnnamed(fd.get(), candidate))
                name.set(candidate);
            else if (errno != EEXIST)
                return Replacement::Unsupported;
        }
        if (name.get().isEmpty())
            return Replacement::Unsupported;
    }
    if (!fd.close())
        failedToSave();
    // The replaced file is held until the rename is done, so that the kernel frees its blocks
    // and cached pages when the hold is let go, away from the save, and not during the rename.
    FileDescriptor old(target.exists ? ::open(target.path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1);
    if (::rename(name.get().constData(), target.path.constData()) != 0) {
        // A sticky folder lets only the owner replace a file; writing it in place is allowed.
        if (target.exists)
            return Replacement::WriteInPlace;
        failedToSave();
    }
    name.forget();
    letGoInBackground(old);
    return Replacement::Done;
}

void syncFolder(const QByteArray &path)
{
    FileDescriptor folder(::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid())
        ::fsync(folder.get());
}

// The versions of files that this process wrote, so that a later save can tell its own
// changes from another program's.
class WrittenStamps final
{
public:
    void add(const FileStamp &stamp)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (stamp.valid() && !m_stamps.contains(stamp))
            m_stamps.append(stamp);
    }
    bool contains(const FileStamp &stamp)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_stamps.contains(stamp);
    }

private:
    std::mutex m_mutex;
    QList<FileStamp> m_stamps;
};

WrittenStamps &writtenStamps()
{
    static WrittenStamps stamps;
    return stamps;
}

// Bytes held whole, as one chunk.
class HeldBytes final : public ByteSource
{
public:
    explicit HeldBytes(const QByteArray &bytes) : m_bytes(bytes) {}
    qint64 size() const override { return m_bytes.size(); }
    bool writeTo(const std::function<bool(QByteArrayView)> &write) const override
    {
        return m_bytes.isEmpty() || write(m_bytes);
    }

private:
    const QByteArray &m_bytes;
};

FileStamp saveTo(const QByteArray &path, const ByteSource &bytes, const SaveOptions &options)
{
    if (path.isEmpty())
        cannotCreate(path);
    const std::optional<Destination> target = destinationOf(path);
    if (!target)
        cannotCreate(path);
    if (target->exists && (!S_ISREG(target->st.st_mode) || ::access(target->path.constData(), W_OK) != 0))
        cannotCreate(path);
    if (target->exists && target->st.st_nlink > 1)
        return writeInPlace(path, *target, bytes);

    FileStamp written;
    Replacement done = writeReplacement(*target, bytes, options.unnamedTemporary, written);
    if (done == Replacement::Unsupported)
        done = writeReplacement(*target, bytes, false, written);
    if (done == Replacement::Done) {
        syncFolder(target->path);
        return written;
    }
    if (!target->exists)
        cannotCreate(path);
    return writeInPlace(path, *target, bytes);
}

} // namespace

FileStamp FileStamp::of(const struct stat &st)
{
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
            qint64(st.st_mtim.tv_nsec)};
}

FileStamp currentStamp(const QByteArray &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(path.constData(), &st) == 0 ? FileStamp::of(st) : FileStamp();
}

bool writtenByThisProcess(const FileStamp &stamp)
{
    return stamp.valid() && writtenStamps().contains(stamp);
}

FileStamp saveFileBytes(const QByteArray &path, const ByteSource &bytes, const SaveOptions &options)
{
    const FileStamp written = saveTo(path, bytes, options);
    writtenStamps().add(written);
    return written;
}

FileStamp saveFileBytes(const QByteArray &path, const QByteArray &bytes, const SaveOptions &options)
{
    return saveFileBytes(path, HeldBytes(bytes), options);
}

} // namespace platform
