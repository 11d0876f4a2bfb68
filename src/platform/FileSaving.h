// Writing a file's new contents so that a failure never destroys the old ones.
#pragma once

#include <QByteArray>

namespace platform {

struct SaveOptions
{
    // Write the new contents into an unnamed temporary file (O_TMPFILE) where the file system
    // allows it, so that a killed save leaves nothing behind. Off, a short-named hidden
    // temporary file is used, as on file systems without unnamed ones.
    bool unnamedTemporary = true;
};

// Writes bytes to the file at nativePath.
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
// or "Failed to Save Stream" when writing fails.
void saveFileBytes(const QByteArray &nativePath, const QByteArray &bytes, const SaveOptions &options = {});

} // namespace platform
