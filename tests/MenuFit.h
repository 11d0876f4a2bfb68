// Whether menus, as they pop up, lie within the screen's free area in one column.
#pragma once

#include <QString>

class QMenu;
class QMenuBar;

namespace menufit {

// What keeps the shown menu from fitting its screen's free area in one column; empty when
// nothing does.
QString misfit(const QMenu *menu);

// Opens the bar's menu with a click, then, while the menu shown has an item with a submenu,
// that submenu with a click on its first such item, down to a menu of plain items; returns
// what kept each of them from fitting (empty when all fit) and how deep it went. Closes them.
QString misfitsDownTheFirstSubmenus(QMenuBar *bar, QMenu *menu, int *levels);

} // namespace menufit
