// Conversion between native path bytes and shown text.
#include "platform/NativePath.h"

#include <QFile>
#include <QStringDecoder>

namespace platform {

QString displayPath(const QByteArray &nativePath)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString whole = utf8.decode(nativePath);
    if (!utf8.hasError())
        return whole;

    // Decode piece by piece so that each undecodable byte can be shown on its own.
    QString shown;
    const char *p = nativePath.constData();
    const char *end = p + nativePath.size();
    while (p < end) {
        const auto lead = static_cast<unsigned char>(*p);
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length > 0 && end - p >= length) {
            QStringDecoder one(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString piece = one.decode(QByteArrayView(p, length));
            if (!one.hasError()) {
                shown += piece;
                p += length;
                continue;
            }
        }
        shown += QStringLiteral("\\x%1").arg(lead, 2, 16, QLatin1Char('0'));
        ++p;
    }
    return shown;
}

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace platform
