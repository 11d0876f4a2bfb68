// Writing a file's new contents so that a failure never destroys the old ones.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <functional>

struct stat;

namespace platform {

// What tells one version of a file from another: its identity, size and modification time.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1; // -1: no file
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;

    static FileStamp of(const struct stat &st);
    bool valid() const { return size >= 0; }
    bool operator==(const FileStamp &other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};

// The file at nativePath as it is now, links followed; invalid when nothing is there.
FileStamp currentStamp(const QByteArray &nativePath);

// Whether this process wrote that version of a file (with saveFileBytes).
bool writtenByThisProcess(const FileStamp &stamp);

struct SaveOptions
{
    // Write the new contents into an unnamed temporary file (O_TMPFILE) where the file system
    // allows it, so that a killed save leaves nothing behind. Off, a short-named hidden
    // temporary file is used, as on file systems without unnamed ones.
    bool unnamedTemporary = true;
};

// Bytes to be saved, made as they are written rather than held whole: size() of them, handed
// in order, a chunk at a time, to write. A save may ask for them more than once (when a first
// way of writing them could not be used), and gets the same bytes every time.
class ByteSource
{
public:
    ByteSource() = default;
    virtual ~ByteSource() = default;
    Q_DISABLE_COPY_MOVE(ByteSource)

    virtual qint64 size() const = 0;
    // Hands every chunk to write, in order; stops and returns false as soon as write does.
    virtual bool writeTo(const std::function<bool(QByteArrayView)> &write) const = 0;
};

// Writes the source's bytes to the file at nativePath.
//
// Atomic: the bytes go into a temporary file beside the target, which is flushed, given the
// old file's permissions, owner and group (where the saving user may keep them), extended
// attributes and ACLs, and then renamed over it; a failure leaves the old file whole.
//
// In place, with the space reserved before anything is overwritten (by writing past the old
// end where the file system cannot reserve), so that a full disk or quota fails with the old
// contents whole, and with the old contents held so that a write failing part-way puts them
// back: for a file with several hard links, one in a folder where no temporary file can be
// made or that refuses the rename (another user's file in a sticky folder), one whose
// attributes a new file could not carry, and when the disk has no room for a second copy. A
// file that cannot be read back is not written in place. Only a kill or a crash during such
// a write can leave it torn.
//
// A symbolic link stays a link: its chain is followed and the end written, created if it is
// missing and its folder exists. Throws "Cannot create file %s" (empty path, a missing
// folder, a link loop, a folder or anything else that is no regular file, a read-only file,
// one to be written in place that cannot be read back)
// or "Failed to Save Stream" when writing fails. Returns the stamp of the file as written.
FileStamp saveFileBytes(const QByteArray &nativePath, const ByteSource &bytes, const SaveOptions &options = {});
// The same for bytes held whole.
FileStamp saveFileBytes(const QByteArray &nativePath, const QByteArray &bytes, const SaveOptions &options = {});

} // namespace platform
