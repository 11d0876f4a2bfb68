// Resource loading; the resources live in the static library and need initialising once.
#include "platform/Resources.h"

static void initQuenvarResources()
{
    Q_INIT_RESOURCE(quenvar);
}

namespace platform {

QImage loadBitmap(const QString &name)
{
    static const bool initialised = (initQuenvarResources(), true);
    Q_UNUSED(initialised);
    return QImage(QStringLiteral(":/bitmaps/%1.bmp").arg(name));
}

QImage replaceColor(const QImage &source, QRgb key, QRgb replacement)
{
    QImage image = source.convertToFormat(QImage::Format_RGB32);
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

} // namespace platform
