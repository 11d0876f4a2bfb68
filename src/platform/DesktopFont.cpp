// Which text size the desktop gives a user who has changed nothing.
//
// The user's chosen size reaches the program as the application's font: Qt's theme for the
// desktop (Plasma's, GTK's, qt6ct's) sets it from the desktop's settings. The theme's font
// itself cannot serve as the reference, since it is that same chosen size. The reference is
// therefore the size the desktop's theme gives when its settings are as shipped:
// - Plasma: Noto Sans 10 pt;
// - GNOME through Qt's GTK theme: Cantarell 11 pt; the other GTK desktops through it: 10 pt;
// - Qt's own GNOME theme (used there without the GTK theme, whatever GNOME's setting): 10 pt;
// - anywhere else, and on the offscreen and minimal platforms, which read no desktop's
//   settings: Qt's own default of 9 pt.
// Qt chooses the theme from QT_QPA_PLATFORMTHEME, or else from XDG_CURRENT_DESKTOP; the same
// is read here.
#include "platform/DesktopFont.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLibraryInfo>
#include <QStringList>

#include <cmath>

namespace platform {
namespace {

constexpr qreal qtDefault = 9;

QStringList currentDesktops()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

bool gtkThemeInstalled()
{
    const QDir themes(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes"));
    return !themes.entryList({QStringLiteral("*gtk3*")}, QDir::Files).isEmpty();
}

} // namespace

QString platformThemeName(const QString &chosen, const QStringList &desktops, bool gtkInstalled)
{
    if (!chosen.isEmpty())
        return chosen.toLower();
    if (desktops.contains(QLatin1String("kde")))
        return QStringLiteral("kde");
    static const QStringList gtkDesktops{QStringLiteral("gnome"), QStringLiteral("x-cinnamon"), QStringLiteral("unity"),
                                         QStringLiteral("mate"),  QStringLiteral("xfce"),       QStringLiteral("lxde")};
    for (const QString &desktop : desktops) {
        if (gtkDesktops.contains(desktop))
            return gtkInstalled ? QStringLiteral("gtk3") : QStringLiteral("gnome");
    }
    return QString();
}

qreal defaultPointSizeFor(const QString &platformName, const QString &themeName, const QStringList &desktops)
{
    if (platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal"))
        return qtDefault;
    if (themeName == QLatin1String("kde"))
        return 10;
    if (themeName == QLatin1String("gtk3"))
        return desktops.contains(QLatin1String("gnome")) ? 11 : 10;
    if (themeName == QLatin1String("gnome"))
        return 10;
    return qtDefault;
}

qreal defaultDesktopPointSize()
{
    const QStringList desktops = currentDesktops();
    const QString theme =
        platformThemeName(qEnvironmentVariable("QT_QPA_PLATFORMTHEME"), desktops, gtkThemeInstalled());
    return defaultPointSizeFor(QGuiApplication::platformName(), theme, desktops);
}

int desktopScaledPixelSize(int pixels)
{
    const qreal chosen = QApplication::font().pointSizeF();
    if (chosen <= 0)
        return pixels; // a font given in pixels says nothing of a size in points
    return std::max(1, int(std::lround(pixels * chosen / defaultDesktopPointSize())));
}

} // namespace platform
