// Decoding, encoding and loading text files by native path with POSIX calls. Every
// conversion is one linear pass over the data; the line breaks are folded or widened in the
// same pass.
#include "platform/TextFile.h"

#include "platform/FileDescriptor.h"
#include "platform/NativePath.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {
namespace {

constexpr QByteArrayView utf8Mark("\xEF\xBB\xBF", 3);
constexpr QByteArrayView utf16LeMark("\xFF\xFE", 2);
constexpr QByteArrayView utf16BeMark("\xFE\xFF", 2);

QByteArrayView markOf(const TextFormat &format)
{
    if (!format.byteOrderMark)
        return {};
    switch (format.encoding) {
    case TextEncoding::Utf16LE:
        return utf16LeMark;
    case TextEncoding::Utf16BE:
        return utf16BeMark;
    case TextEncoding::Utf8:
    case TextEncoding::Windows1252:
        break;
    }
    return utf8Mark;
}

bool isUtf16(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
}

// Windows-1252 bytes 0x80 to 0x9F. The five bytes that the code page leaves unassigned stand
// for the code points of the same value, so that every byte has a character and comes back.
constexpr char16_t windows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t windows1252Char(uchar byte)
{
    return byte >= 0x80 && byte < 0xA0 ? windows1252High[byte - 0x80] : char16_t(byte);
}

// The Windows-1252 byte of a character, or -1 when the code page has none.
int windows1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (windows1252High[i] == c)
            return 0x80 + i;
    }
    return -1;
}

// Stores the code units that unitAt(0 .. count - 1) yields at out, every CR LF, lone CR and
// lone LF as one '\n', and returns the number stored. out may be the units' own buffer:
// each unit is read before anything is stored over it.
template <typename UnitAt>
qsizetype storeFoldingLineBreaks(char16_t *out, qsizetype count, UnitAt unitAt)
{
    char16_t *const begin = out;
    bool afterCr = false;
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = unitAt(i);
        if (c == u'\n' && afterCr) {
            afterCr = false;
            continue;
        }
        afterCr = c == u'\r';
        *out++ = afterCr ? u'\n' : c;
    }
    return out - begin;
}

char16_t *unitsOf(QString &text)
{
    return reinterpret_cast<char16_t *>(text.data());
}

// Writes the text's bytes through emit(char) and tells whether every character had its own
// bytes (the others are written as '?'). Run once to count and once to write.
template <typename Emit>
bool emitEncoded(QStringView text, TextEncoding encoding, Emit &&emit)
{
    bool complete = true;
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    switch (encoding) {
    case TextEncoding::Utf8:
        for (; p < end; ++p) {
            const char16_t c = *p;
            if (c == u'\n') {
                emit('\r');
                emit('\n');
            } else if (c < 0x80) {
                emit(char(c));
            } else if (c < 0x800) {
                emit(char(0xC0 | c >> 6));
                emit(char(0x80 | (c & 0x3F)));
            } else if (QChar::isHighSurrogate(c) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
                const char32_t u = QChar::surrogateToUcs4(c, p[1]);
                ++p;
                emit(char(0xF0 | u >> 18));
                emit(char(0x80 | ((u >> 12) & 0x3F)));
                emit(char(0x80 | ((u >> 6) & 0x3F)));
                emit(char(0x80 | (u & 0x3F)));
            } else if (QChar::isSurrogate(c)) {
                complete = false;
                emit('?');
            } else {
                emit(char(0xE0 | c >> 12));
                emit(char(0x80 | ((c >> 6) & 0x3F)));
                emit(char(0x80 | (c & 0x3F)));
            }
        }
        break;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const bool little = encoding == TextEncoding::Utf16LE;
        auto unit = [&](char16_t u) {
            emit(char(little ? u : u >> 8));
            emit(char(little ? u >> 8 : u));
        };
        for (; p < end; ++p) {
            if (*p == u'\n')
                unit(u'\r');
            unit(*p);
        }
        break;
    }
    case TextEncoding::Windows1252:
        for (; p < end; ++p) {
            if (*p == u'\n') {
                emit('\r');
                emit('\n');
                continue;
            }
            const int byte = windows1252Byte(*p);
            complete = complete && byte >= 0;
            emit(byte >= 0 ? char(byte) : '?');
        }
        break;
    }
    return complete;
}

// How many of the units, from the first, are ASCII other than '\n': in UTF-8 and in
// Windows-1252 each is its own byte. Those are stored at out as they are checked, eight at a
// time, and more may be stored: out has room for the bytes of all the units.
qsizetype storePlainAscii(const char16_t *units, qsizetype count, char *out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i notAscii = _mm_set1_epi16(short(0xFF80));
    const __m128i lineBreak = _mm_set1_epi16('\n');
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= count; i += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(eight, notAscii), zero);
        const __m128i plain = _mm_andnot_si128(_mm_cmpeq_epi16(eight, lineBreak), ascii);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(eight, eight));
        const auto mask = unsigned(_mm_movemask_epi8(plain));
        if (mask != 0xFFFF)
            return i + qsizetype(__builtin_ctz(~mask) / 2);
    }
#endif
    for (; i < count && units[i] < 0x80 && units[i] != u'\n'; ++i)
        out[i] = char(units[i]);
    return i;
}

// Stores the bytes of text at out, which has room for them, and returns their end; complete
// turns false when a character had no bytes of its own.
char *storeEncoded(QStringView text, TextEncoding encoding, char *out, bool &complete)
{
    auto store = [&out](char c) { *out++ = c; };
    if (encoding != TextEncoding::Utf8 && encoding != TextEncoding::Windows1252) {
        complete = emitEncoded(text, encoding, store) && complete;
        return out;
    }
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p < end) {
        const qsizetype plain = storePlainAscii(p, end - p, out);
        p += plain;
        out += plain;
        if (p == end)
            break;
        // One character that is more than its own byte: a line break, a surrogate pair.
        const qsizetype length = QChar::isHighSurrogate(*p) && end - p > 1 && QChar::isLowSurrogate(p[1]) ? 2 : 1;
        complete = emitEncoded(QStringView(p, length), encoding, store) && complete;
        p += length;
    }
    return out;
}

// The most bytes that one code unit of a text can take in the encoding: a '\n' becomes CR LF
// (four bytes in UTF-16), a character of the Basic Multilingual Plane three bytes of UTF-8.
qsizetype mostBytesPerUnit(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return 3;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        return 4;
    case TextEncoding::Windows1252:
        break;
    }
    return 2;
}

// Hands the text to encode in pieces that never part a surrogate pair, whatever pieces it
// comes in: a high surrogate that ends a piece goes with the next one. False when encode
// stopped it.
template <typename Encode>
bool forEachWholePiece(const TextPieces &text, Encode &&encode)
{
    char16_t held = 0;
    bool holding = false;
    bool going = true;
    text([&](QStringView piece) {
        if (holding && !piece.isEmpty()) {
            holding = false;
            const bool pair = piece.front().isLowSurrogate();
            const char16_t units[2] = {held, pair ? piece.front().unicode() : char16_t(0)};
            going = encode(QStringView(units, pair ? 2 : 1));
            if (pair)
                piece = piece.sliced(1);
        }
        if (going && !piece.isEmpty() && piece.back().isHighSurrogate()) {
            held = piece.back().unicode();
            holding = true;
            piece.chop(1);
        }
        if (going && !piece.isEmpty())
            going = encode(piece);
        return going;
    });
    if (going && holding)
        going = encode(QStringView(&held, 1));
    return going;
}

// Runs text on this thread and hands copies of its pieces to take on a helper thread, through
// two buffers in turn: while the helper takes one piece, the next is read here. Stops when
// take does; an exception on either side ends both and comes out here.
void relayPieces(const TextPieces &text, const std::function<bool(QStringView)> &take)
{
    std::mutex mutex;
    std::condition_variable changed;
    QString buffers[2];
    bool full[2] = {false, false};
    bool ended = false;   // this side has no more pieces
    bool stopped = false; // the helper takes no more
    std::exception_ptr failure;
    std::thread helper([&] {
        for (int k = 0;; k ^= 1) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return full[k] || ended; });
                if (!full[k])
                    return; // the pieces come in turn: none is left
            }
            bool going = false;
            try {
                going = take(buffers[k]);
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard<std::mutex> lock(mutex);
            full[k] = false;
            stopped = !going;
            changed.notify_all();
            if (stopped)
                return;
        }
    });
    const auto end = [&] {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            ended = true;
        }
        changed.notify_all();
        helper.join();
    };
    try {
        int k = 0;
        text([&](QStringView piece) {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return !full[k] || stopped; });
            if (stopped)
                return false;
            lock.unlock();
            buffers[k].resize(0); // its memory stays for the next piece
            buffers[k].append(piece);
            lock.lock();
            full[k] = true;
            changed.notify_all();
            k ^= 1;
            return true;
        });
    } catch (...) {
        end();
        throw;
    }
    end();
    if (failure)
        std::rethrow_exception(failure);
}

[[noreturn]] void refuse(const QByteArray &path, const QString &why, bool fileExists = true)
{
    throw FileLoadError(
        QCoreApplication::translate("platform::TextFile", "Cannot open file %1").arg(displayPath(path)) + why,
        fileExists);
}

[[noreturn]] void tooLarge(const QByteArray &path)
{
    refuse(path, QCoreApplication::translate("platform::TextFile", ": it is larger than %1 MiB")
                     .arg(maxTextFileSize / (qint64(1024) * 1024)));
}

// The whole file, read straight into one buffer of the size it has; a file that grows
// meanwhile is read on to its end, within the limit.
QByteArray readWhole(const FileDescriptor &file, qint64 size, const QByteArray &path)
{
    QByteArray bytes(qsizetype(size) + 1, Qt::Uninitialized); // one more, to meet the end
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxTextFileSize)
                tooLarge(path);
            bytes.resize(filled + 65536);
        }
        const ssize_t n = ::read(file.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            refuse(path, QString());
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > maxTextFileSize)
        tooLarge(path);
    bytes.truncate(filled);
    return bytes;
}

} // namespace

TextFormat TextFormat::detect(QByteArrayView bytes)
{
    if (bytes.startsWith(utf8Mark)) {
        const bool utf8 = bytes.sliced(utf8Mark.size()).isValidUtf8();
        return {utf8 ? TextEncoding::Utf8 : TextEncoding::Windows1252, true, {}};
    }
    const bool le = bytes.startsWith(utf16LeMark);
    if (le || bytes.startsWith(utf16BeMark)) {
        const QByteArray odd = bytes.size() % 2 ? bytes.last(1).toByteArray() : QByteArray();
        return {le ? TextEncoding::Utf16LE : TextEncoding::Utf16BE, true, odd};
    }
    return {bytes.isValidUtf8() ? TextEncoding::Utf8 : TextEncoding::Windows1252, false, {}};
}

QString TextFormat::decode(QByteArrayView bytes) const
{
    const qsizetype skip = std::min(markOf(*this).size(), bytes.size());
    const qsizetype tail = std::min(trailingBytes.size(), bytes.size() - skip);
    const QByteArrayView body = bytes.sliced(skip, bytes.size() - skip - tail);
    QString text;
    switch (encoding) {
    case TextEncoding::Utf8: {
        // A second mark after the first is text (U+FEFF), not a mark to drop.
        QStringDecoder utf8(QStringConverter::Utf8,
                            QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        text.resize(utf8.requiredSpace(body.size()));
        const qsizetype decoded = utf8.appendToBuffer(text.data(), body) - text.constData();
        char16_t *units = unitsOf(text);
        text.truncate(storeFoldingLineBreaks(units, decoded, [units](qsizetype i) { return units[i]; }));
        break;
    }
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const auto *p = reinterpret_cast<const uchar *>(body.data());
        const bool little = encoding == TextEncoding::Utf16LE;
        text.resize(body.size() / 2);
        text.truncate(storeFoldingLineBreaks(unitsOf(text), text.size(), [p, little](qsizetype i) {
            return char16_t(little ? p[2 * i] | p[2 * i + 1] << 8 : p[2 * i] << 8 | p[2 * i + 1]);
        }));
        break;
    }
    case TextEncoding::Windows1252: {
        const auto *p = reinterpret_cast<const uchar *>(body.data());
        text.resize(body.size());
        text.truncate(
            storeFoldingLineBreaks(unitsOf(text), text.size(), [p](qsizetype i) { return windows1252Char(p[i]); }));
        break;
    }
    }
    return text;
}

bool TextFormat::canEncode(const QString &text) const
{
    return emitEncoded(text, encoding, [](char) {});
}

QByteArray TextFormat::encode(const QString &text) const
{
    const EncodedText encoded(*this, [&text](const std::function<bool(QStringView)> &take) { take(text); });
    QByteArray bytes;
    bytes.reserve(qsizetype(encoded.size()));
    encoded.writeTo([&bytes](QByteArrayView chunk) {
        bytes.append(chunk);
        return true;
    });
    return bytes;
}

EncodedText::EncodedText(TextFormat format, const TextPieces &text, EncodeOn where) : m_format(std::move(format))
{
    constexpr qsizetype chunkSize = qsizetype(1) << 20;
    const qsizetype most = mostBytesPerUnit(m_format.encoding);
    QByteArray chunk;
    qsizetype filled = 0;
    auto keep = [&](bool another) {
        if (filled > 0) {
            chunk.truncate(filled);
            m_size += filled;
            m_chunks.append(std::move(chunk));
        }
        chunk = another ? QByteArray(chunkSize, Qt::Uninitialized) : QByteArray();
        filled = 0;
    };
    keep(true);

    const QByteArrayView mark = markOf(m_format);
    std::copy(mark.begin(), mark.end(), chunk.data());
    filled = mark.size();
    const TextPieces relayed = [&text](const std::function<bool(QStringView)> &take) { relayPieces(text, take); };
    forEachWholePiece(where == EncodeOn::HelperThread ? relayed : text, [&](QStringView piece) {
        while (!piece.isEmpty()) {
            // As much of the piece as surely fits, without parting a surrogate pair.
            qsizetype units = std::min(piece.size(), (chunkSize - filled) / most);
            if (units > 0 && units < piece.size() && piece.at(units - 1).isHighSurrogate())
                --units;
            if (units == 0) {
                keep(true);
                continue;
            }
            filled = storeEncoded(piece.first(units), m_format.encoding, chunk.data() + filled, m_complete) -
                     chunk.constData();
            piece = piece.sliced(units);
        }
        return true;
    });
    const QByteArray &tail = m_format.trailingBytes;
    if (filled + tail.size() <= chunkSize) {
        std::copy(tail.begin(), tail.end(), chunk.data() + filled);
        filled += tail.size();
        keep(false);
    } else {
        keep(false);
        m_chunks.append(tail);
        m_size += tail.size();
    }
}

bool EncodedText::writeTo(const std::function<bool(QByteArrayView)> &write) const
{
    for (const QByteArray &chunk : m_chunks) {
        if (!write(chunk))
            return false;
    }
    return true;
}

QString TextFormat::name() const
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return byteOrderMark ? QCoreApplication::translate("platform::TextFile", "UTF-8 with byte-order mark")
                             : QStringLiteral("UTF-8");
    case TextEncoding::Utf16LE:
        return QCoreApplication::translate("platform::TextFile", "UTF-16LE with byte-order mark");
    case TextEncoding::Utf16BE:
        return QCoreApplication::translate("platform::TextFile", "UTF-16BE with byte-order mark");
    case TextEncoding::Windows1252:
        break;
    }
    return byteOrderMark
               ? QCoreApplication::translate("platform::TextFile", "windows-1252 after a UTF-8 byte-order mark")
               : QStringLiteral("windows-1252");
}

TextFileContents loadTextFile(const QByteArray &path)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer, and the program with it.
    FileDescriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        const bool nothingThere = errno == ENOENT || errno == ENOTDIR;
        refuse(path, QString(), !nothingThere);
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        refuse(path, QString());
    if (st.st_size > maxTextFileSize)
        tooLarge(path);

    QByteArray bytes = readWhole(fd, st.st_size, path);
    fd.reset();
    TextFormat format = TextFormat::detect(bytes);
    if (!isUtf16(format.encoding) && std::memchr(bytes.constData(), 0, size_t(bytes.size())))
        refuse(path, QCoreApplication::translate("platform::TextFile", ": it is not a text file"));
    QString text = format.decode(bytes);
    return {std::move(text), std::move(format), FileStamp::of(st)};
}

} // namespace platform
