// Loading and saving text files by native path with POSIX calls.
#include "platform/TextFile.h"

#include "platform/Exception.h"
#include "platform/NativePath.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

const char utf8Bom[] = "\xEF\xBB\xBF";
const char utf16LeBom[] = "\xFF\xFE";
const char utf16BeBom[] = "\xFE\xFF";

int bomLength(const TextFormat &format)
{
    if (!format.byteOrderMark)
        return 0;
    return format.encoding == TextEncoding::Utf8 ? 3 : 2;
}

const char *codecName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return "UTF-8";
    case TextEncoding::Utf16LE:
        return "UTF-16LE";
    case TextEncoding::Utf16BE:
        return "UTF-16BE";
    case TextEncoding::Windows1252:
        break;
    }
    return "windows-1252";
}

QStringDecoder decoderFor(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    case TextEncoding::Utf16LE:
        return QStringDecoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
    case TextEncoding::Utf16BE:
        return QStringDecoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
    case TextEncoding::Windows1252:
        break;
    }
    return QStringDecoder("windows-1252", QStringConverter::Flag::Stateless);
}

QStringEncoder encoderFor(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringEncoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    case TextEncoding::Utf16LE:
        return QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
    case TextEncoding::Utf16BE:
        return QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
    case TextEncoding::Windows1252:
        break;
    }
    return QStringEncoder("windows-1252", QStringConverter::Flag::Stateless);
}

QString withCrLf(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return out;
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

[[noreturn]] void cannotCreate(const QByteArray &path)
{
    throw Exception(QStringLiteral("Cannot create file %1").arg(displayPath(path)));
}

[[noreturn]] void failedToSave()
{
    throw Exception(QStringLiteral("Failed to Save Stream"));
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Where the text really goes: the end of a chain of symbolic links, when it resolves.
QByteArray resolvedTarget(const QByteArray &path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.constData(), resolved))
            return QByteArray(resolved);
    }
    return path;
}

void saveInPlace(const QByteArray &target, const QByteArray &bytes)
{
    FileDescriptor fd(::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.valid())
        cannotCreate(target);
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0)
        failedToSave();
    if (::close(fd.release()) != 0)
        failedToSave();
}

} // namespace

TextFormat TextFormat::detect(const QByteArray &bytes)
{
    if (bytes.startsWith(utf8Bom))
        return {TextEncoding::Utf8, true};
    if (bytes.startsWith(utf16LeBom))
        return {TextEncoding::Utf16LE, true};
    if (bytes.startsWith(utf16BeBom))
        return {TextEncoding::Utf16BE, true};
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8.decode(bytes); // decoding is lazy until converted
    Q_UNUSED(decoded);
    return {utf8.hasError() ? TextEncoding::Windows1252 : TextEncoding::Utf8, false};
}

QString TextFormat::decode(const QByteArray &bytes) const
{
    QStringDecoder decoder = decoderFor(encoding);
    QString text = decoder.decode(QByteArrayView(bytes).sliced(qMin<qsizetype>(bomLength(*this), bytes.size())));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

bool TextFormat::canEncode(const QString &text) const
{
    QStringEncoder encoder = encoderFor(encoding);
    const QByteArray encoded = encoder.encode(text);
    Q_UNUSED(encoded);
    return !encoder.hasError();
}

QByteArray TextFormat::encode(const QString &text) const
{
    QByteArray bytes;
    if (byteOrderMark) {
        bytes = encoding == TextEncoding::Utf8      ? QByteArray(utf8Bom)
                : encoding == TextEncoding::Utf16LE ? QByteArray(utf16LeBom)
                                                    : QByteArray(utf16BeBom);
    }
    QStringEncoder encoder = encoderFor(encoding);
    bytes += encoder.encode(withCrLf(text));
    return bytes;
}

QString TextFormat::name() const
{
    QString name = QString::fromLatin1(codecName(encoding));
    if (byteOrderMark)
        name += QLatin1String(" with byte-order mark");
    return name;
}

TextFileContents loadTextFile(const QByteArray &path)
{
    const QString shown = displayPath(path);
    FileDescriptor fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode))
        throw Exception(QStringLiteral("Cannot open file %1").arg(shown));
    if (S_ISREG(st.st_mode) && st.st_size > maxTextFileSize)
        throw Exception(QStringLiteral("Cannot open file %1: it is larger than %2 MiB")
                            .arg(shown)
                            .arg(maxTextFileSize / (1024 * 1024)));

    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw Exception(QStringLiteral("Cannot open file %1").arg(shown));
        }
        if (n == 0)
            break;
        if (bytes.size() + n > maxTextFileSize)
            throw Exception(QStringLiteral("Cannot open file %1: it is larger than %2 MiB")
                                .arg(shown)
                                .arg(maxTextFileSize / (1024 * 1024)));
        bytes.append(buffer, n);
    }

    const TextFormat format = TextFormat::detect(bytes);
    const bool utf16 = format.encoding == TextEncoding::Utf16LE || format.encoding == TextEncoding::Utf16BE;
    if (!utf16 && bytes.contains('\0'))
        throw Exception(QStringLiteral("Cannot open file %1: it is not a text file").arg(shown));
    return {format.decode(bytes), format};
}

void saveFileBytes(const QByteArray &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        cannotCreate(path);
    const QByteArray target = resolvedTarget(path);

    struct stat st;
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && (S_ISDIR(st.st_mode) || ::access(target.constData(), W_OK) != 0))
        cannotCreate(path);
    if (exists && (!S_ISREG(st.st_mode) || st.st_nlink > 1))
        return saveInPlace(target, bytes);

    const int slash = target.lastIndexOf('/');
    const QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const QByteArray base = slash < 0 ? target : target.mid(slash + 1);
    QByteArray temp = dir + '/' + '.' + base + ".XXXXXX";
    FileDescriptor fd(::mkstemp(temp.data()));
    if (!fd.valid()) {
        if (exists)
            return saveInPlace(target, bytes);
        cannotCreate(path);
    }
    ::fcntl(fd.get(), F_SETFD, FD_CLOEXEC);

    bool written = writeAll(fd.get(), bytes);
    if (written) {
        if (exists) {
            ::fchmod(fd.get(), st.st_mode & 07777);
            if (::fchown(fd.get(), st.st_uid, st.st_gid) != 0 && ::fchown(fd.get(), uid_t(-1), st.st_gid) != 0) {
                // Another user's file: it becomes ours, as any editor's save would make it.
            }
        } else {
            ::fchmod(fd.get(), 0666 & ~currentUmask());
        }
        written = ::fsync(fd.get()) == 0;
    }
    written = ::close(fd.release()) == 0 && written;
    if (!written || ::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        failedToSave();
    }
    FileDescriptor dirFd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.valid())
        ::fsync(dirFd.get());
}

} // namespace platform
