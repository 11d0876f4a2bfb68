// The program's bitmaps, loaded from the Qt resource system.
#pragma once

#include <QImage>
#include <QString>

namespace platform {

// The bitmap resource of that name (":/bitmaps/NAME.bmp"); a null image when there is none.
QImage loadBitmap(const QString &name);

// BrushCopy: every pixel of exactly the key colour becomes the replacement colour.
QImage replaceColor(const QImage &source, QRgb key, QRgb replacement);

} // namespace platform
