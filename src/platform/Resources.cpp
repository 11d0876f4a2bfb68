// Resource loading; the resources live in the static library and need initialising once.
#include "platform/Resources.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QRegularExpression>
#include <QtEndian>

// Stays outside the namespace because Q_INIT_RESOURCE declares an external function, which inside
// a namespace would get the wrong qualified name and fail to link.
static void initQuenvarResources()
{
    Q_INIT_RESOURCE(quenvar);
}

namespace platform {

namespace {

void initialiseResources()
{
    // A static local runs its initialiser once, even with several threads arriving together; the
    // comma expression only supplies a value to store.
    static const bool initialised = (initQuenvarResources(), true);
    Q_UNUSED(initialised);
}

} // namespace

// Gives a null image when the resource cannot be opened or its bytes do not decode, so callers can
// test isNull().
QImage loadBitmap(const QString &name)
{
    initialiseResources();
    QFile file(QStringLiteral(":/bitmaps/%1.bmp").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    QByteArray bytes = file.readAll();
    // A bare device-independent bitmap (as resources hold them) gets the file header that
    // the BMP reader expects: its pixels start after the header and the palette.
    if (bytes.size() >= 40 && qFromLittleEndian<quint32>(bytes.constData()) == 40) {
        const quint16 bits = qFromLittleEndian<quint16>(bytes.constData() + 14);
        const quint32 used = qFromLittleEndian<quint32>(bytes.constData() + 32);
        // A zero count means the full palette for depths up to 8 bits: 4 bits give 16 entries, 24
        // bits give none.
        const quint32 colours = used ? used : bits <= 8 ? (1u << bits) : 0;
        QByteArray header(14, '\0');
        header[0] = 'B';
        header[1] = 'M';
        qToLittleEndian<quint32>(quint32(14 + bytes.size()), header.data() + 2);
        // Palette entries take 4 bytes each, so an 8-bit bitmap with a zero count has its pixels
        // at 14 + 40 + 4 * 256 = 1078.
        qToLittleEndian<quint32>(14 + 40 + 4 * colours, header.data() + 10);
        bytes.prepend(header);
    }
    return QImage::fromData(bytes, "BMP");
}

void addThemeIconSizes(QIcon &icon, const QString &name)
{
    initialiseResources();
    // Read once before anything is added: sizes the icon already has keep their picture, and only
    // missing ones come from the theme.
    const QList<QSize> present = icon.availableSizes();
    const QDir theme(QStringLiteral(":/icons/hicolor"));
    // The back-reference demands equal sides: "48x48" matches and captures 48, while "48x32" and
    // "scalable" are skipped.
    const QRegularExpression sizeFolder(QStringLiteral("^(\\d+)x\\1$"));
    for (const QString &folder : theme.entryList(QDir::Dirs)) {
        const QRegularExpressionMatch size = sizeFolder.match(folder);
        if (!size.hasMatch())
            continue;
        const int side = size.captured(1).toInt();
        const QString file = theme.filePath(folder + QStringLiteral("/apps/") + name + QStringLiteral(".png"));
        if (!present.contains(QSize(side, side)) && QFile::exists(file))
            icon.addFile(file, QSize(side, side));
    }
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the one colour, then its replacement.
QImage replaceColor(const QImage &source, QRgb key, QRgb replacement)
{
    // Fixes the pixel layout at 32 bits, which the QRgb cast below depends on; the source image
    // stays unchanged.
    QImage image = source.convertToFormat(QImage::Format_RGB32);
    // Alpha is forced to opaque on both sides of the comparison, so a key of 0x00FF00FF matches a
    // pixel stored as 0xFFFF00FF.
    const QRgb wanted = key | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] | 0xFF000000u) == wanted)
                line[x] = replacement | 0xFF000000u;
        }
    }
    return image;
}

void addCrispPixmaps(QIcon &icon, const QImage &picture, QIcon::Mode mode)
{
    if (picture.isNull())
        return;
    // Whole multiples with the fast transformation repeat pixels instead of blending them: a 16x16
    // picture yields 16, 32, 48 and 64 pixels a side.
    for (int scale = 1; scale <= 4; ++scale) {
        QPixmap pixmap =
            QPixmap::fromImage(picture.scaled(picture.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        // Set before the icon takes the pixmap, so that every scale counts as the same logical
        // size, for sharper screens, and not as a larger icon.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap, mode);
    }
}

QPixmap stretchedPixmap(const QImage &picture, QSize size, qreal devicePixelRatio)
{
    if (picture.isNull() || size.isEmpty())
        return QPixmap();
    // The size is in logical units and is rounded to whole device pixels: 10x10 at a ratio of 1.25
    // becomes 13x13. The proportions follow the requested size, not the picture.
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    QPixmap pixmap = QPixmap::fromImage(picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace platform
