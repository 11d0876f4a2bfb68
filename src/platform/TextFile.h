// Plain text files: the encoding they were read in, lossless decoding, and loading.
#pragma once

#include "platform/Exception.h"
#include "platform/FileSaving.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

namespace platform {

enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

// How a file's bytes map to text: what it was read in is what it is written in.
struct TextFormat
{
    TextEncoding encoding = TextEncoding::Utf8;
    // The file starts with a byte-order mark: its encoding's own, or, for Windows-1252, a
    // UTF-8 mark that the rest of the file does not live up to (text appended by a program
    // that writes ANSI). The mark is kept apart from the text.
    bool byteOrderMark = false;
    // Bytes after the last whole character (the odd last byte of a UTF-16 file): no text,
    // but part of the file, so they are written back after the text.
    QByteArray trailingBytes;

    // A byte-order mark decides; otherwise valid UTF-8 is UTF-8 and anything else
    // Windows-1252. A UTF-8 mark before bytes that are not UTF-8 keeps the mark and reads the
    // rest as Windows-1252.
    static TextFormat detect(QByteArrayView bytes);

    // The text, every CR LF, lone LF and lone CR as one '\n'. Every byte of the file has its
    // place in the mark, the text or the trailing bytes, so encode() gives the bytes back.
    QString decode(QByteArrayView bytes) const;
    // Whether every character of text has a place in this encoding.
    bool canEncode(const QString &text) const;
    // The file's bytes: the mark, the text with every '\n' as CR LF, the trailing bytes.
    // Characters that the encoding cannot hold (see canEncode) are written as '?'.
    QByteArray encode(const QString &text) const;

    QString name() const;
    bool operator==(const TextFormat &other) const
    {
        return encoding == other.encoding && byteOrderMark == other.byteOrderMark &&
               trailingBytes == other.trailingBytes;
    }
};

// A text handed over in pieces: it gives each piece, in order, to take, and stops as soon as
// take returns false.
using TextPieces = std::function<void(const std::function<bool(QStringView)> &take)>;

// A file's bytes for a text given in pieces, encoded a piece at a time into chunks of about
// 1 MiB, so that no copy of the whole text is needed. Made, it knows whether every character
// had its place in the encoding, before any of the bytes is written anywhere.
class EncodedText final : public ByteSource
{
public:
    // Where the pieces are encoded: where they are read, or on a helper thread, while the
    // next piece is read (for a big text read from the editor).
    enum class EncodeOn { ThisThread, HelperThread };

    EncodedText(TextFormat format, const TextPieces &text, EncodeOn where = EncodeOn::ThisThread);

    const TextFormat &format() const { return m_format; }
    // Whether every character has its place in the encoding (see TextFormat::canEncode).
    bool complete() const { return m_complete; }
    qint64 size() const override { return m_size; }
    // The bytes that TextFormat::encode gives for the whole text.
    bool writeTo(const std::function<bool(QByteArrayView)> &write) const override;

private:
    TextFormat m_format;
    QList<QByteArray> m_chunks;
    qint64 m_size = 0;
    bool m_complete = true;
};

struct TextFileContents
{
    QString text;
    TextFormat format;
    FileStamp stamp; // the version of the file that was read
};

// A file that could not be loaded. fileExists() is false only when there was nothing at the
// path to load, so that writing there destroys nothing.
class FileLoadError : public Exception
{
public:
    FileLoadError(QString message, bool fileExists) : Exception(std::move(message)), m_fileExists(fileExists) {}
    bool fileExists() const { return m_fileExists; }

private:
    bool m_fileExists;
};

// Files larger than this are refused rather than half-handled by the editor.
constexpr qint64 maxTextFileSize = qint64(256) * 1024 * 1024;

// Reads a whole regular file without ever blocking on a FIFO or a device. Throws
// FileLoadError: "Cannot open file %s" when it cannot be opened or is no regular file, and a
// clear error for a binary or an over-large file; nothing is returned half-read.
TextFileContents loadTextFile(const QByteArray &nativePath);

} // namespace platform
