// Menus checked against their screen as a user opens them, with clicks through the window.
#include "MenuFit.h"

#include "WindowInput.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSet>
#include <QtTest>

namespace menufit {

// Measures open menus against their screen and collects what is wrong as text. The walk down the
// submenus opens a level with a click and waits until it is visible before misfit() measures it,
// since a menu gets its final place as it pops up.
QString misfit(const QMenu *menu)
{
    const QRect available = menu->screen()->availableGeometry();
    const QRect at = menu->geometry();
    QString why;
    if (!available.contains(at)) {
        why += QStringLiteral("%1 lies at %2,%3 %4 by %5, beyond %6 by %7; ")
                   .arg(menu->title())
                   .arg(at.x())
                   .arg(at.y())
                   .arg(at.width())
                   .arg(at.height())
                   .arg(available.width())
                   .arg(available.height());
    }
    // Items in one column share a left edge, so distinct left edges count the columns: edges at 0,
    // 0 and 180 make two.
    QSet<int> columns;
    for (QAction *item : menu->actions()) {
        if (item->isVisible() && !item->isSeparator())
            columns.insert(menu->actionGeometry(item).left());
    }
    if (columns.size() > 1)
        why += QStringLiteral("%1 shows %2 columns; ").arg(menu->title()).arg(columns.size());
    return why;
}

QString misfitsDownTheFirstSubmenus(QMenuBar *bar, QMenu *menu, int *levels)
{
    QString why;
    *levels = 0;
    input::click(bar, bar->actionGeometry(menu->menuAction()).center());
    for (QMenu *shown = menu; shown;) {
        if (!QTest::qWaitFor([shown] { return shown->isVisible(); }))
            return why + QStringLiteral("%1 did not open").arg(shown->title());
        ++*levels;
        why += misfit(shown);
        QMenu *next = nullptr;
        for (QAction *item : shown->actions()) {
            if (item->menu()) {
                next = item->menu();
                break;
            }
        }
        // The click lands on the item in the menu now shown, so this level must still be open;
        // without a submenu, next stays null and ends the loop.
        if (next)
            input::click(shown, shown->actionGeometry(next->menuAction()).center());
        shown = next;
    }
    // Closing one popup makes the one beneath it active, until none is left.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    return why;
}

} // namespace menufit
