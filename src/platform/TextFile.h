// Plain text files: the encoding they were read in, lossless decoding and atomic saving.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

// How a file's bytes map to text: what it was read in is what it is written in.
struct TextFormat
{
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false;

    // A byte-order mark decides; otherwise valid UTF-8 is UTF-8 and anything else Windows-1252.
    static TextFormat detect(const QByteArray &bytes);

    // The text with every CR LF, lone LF and lone CR as one '\n'.
    QString decode(const QByteArray &bytes) const;
    // Whether every character of text has a place in this encoding.
    bool canEncode(const QString &text) const;
    // The file's bytes, every line break as CR LF, with the mark if the file had one.
    QByteArray encode(const QString &text) const;

    QString name() const;
    bool operator==(const TextFormat &other) const
    {
        return encoding == other.encoding && byteOrderMark == other.byteOrderMark;
    }
};

struct TextFileContents
{
    QString text;
    TextFormat format;
};

// Files larger than this are refused rather than half-handled by the editor.
constexpr qint64 maxTextFileSize = qint64(256) * 1024 * 1024;

// Reads a whole file. Throws "Cannot open file %s" when it cannot be opened, and a clear
// error for a binary or an over-large file; nothing is returned half-read.
TextFileContents loadTextFile(const QByteArray &nativePath);

// Writes bytes to the file: through a temporary file beside it that is flushed and renamed
// over it, keeping permissions, owner and a symbolic link; in place for a file with several
// hard links or where no temporary file can be made. Throws "Cannot create file %s" or
// "Failed to Save Stream"; a failed atomic save leaves the old file whole.
void saveFileBytes(const QByteArray &nativePath, const QByteArray &bytes);

} // namespace platform
