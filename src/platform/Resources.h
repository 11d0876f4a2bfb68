// The program's bitmaps, loaded from the Qt resource system.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace platform {

// The bitmap resource of that name (":/bitmaps/NAME.bmp"); a null image when there is none.
QImage loadBitmap(const QString &name);

// Adds to the icon the resources' hicolor theme icon of that name (":/icons/hicolor/NxN/apps/
// NAME.png") at every size the theme holds and the icon has no picture of yet.
void addThemeIconSizes(QIcon &icon, const QString &name);

// BrushCopy: every pixel of exactly the key colour becomes the replacement colour.
QImage replaceColor(const QImage &source, QRgb key, QRgb replacement);

// The picture stretched to size (in device-independent pixels) for a screen of that pixel
// ratio, every screen pixel taking the colour of one picture pixel: no smoothing blurs it.
QPixmap stretchedPixmap(const QImage &picture, QSize size, qreal devicePixelRatio);

// Adds the picture to the icon for that mode at every integer scale up to four, each one
// enlarged without smoothing: a screen at twice the density shows whole pixel blocks.
void addCrispPixmaps(QIcon &icon, const QImage &picture, QIcon::Mode mode);

} // namespace platform
