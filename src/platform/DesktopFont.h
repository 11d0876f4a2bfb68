// The described pixel sizes of the program's fonts, scaled with the desktop's text size.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The text size, in points, that the program's pixel sizes were made for: the size of the
// desktop's own text when the user has changed nothing (see DesktopFont.cpp).
qreal defaultDesktopPointSize();

// The parts of that choice: the theme Qt takes (from QT_QPA_PLATFORMTHEME when it is set, else
// from the desktops XDG_CURRENT_DESKTOP names, in lower case), and the default of its text.
QString platformThemeName(const QString &chosen, const QStringList &desktops, bool gtkInstalled);
qreal defaultPointSizeFor(const QString &platformName, const QString &themeName, const QStringList &desktops);

// A font size given in pixels at the desktop's default text size, for the text size the user
// chose (the application's font): the same at the default, larger for larger text.
int desktopScaledPixelSize(int pixels);

} // namespace platform
