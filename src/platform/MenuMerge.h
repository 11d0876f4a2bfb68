// Menus with group indices, merged into one menu bar while a document window is active.
#pragma once

#include <QList>

class QMenu;
class QMenuBar;
class QAction;
class QString;
class QWidget;

namespace platform {

void setGroupIndex(QMenu *menu, int groupIndex);
int groupIndex(const QMenu *menu);

// A top-level menu owned by owner, with its hint and group index.
QMenu *newMenu(QWidget *owner, const QString &caption, const QString &hint, int groupIndex);
// Appends an item with its hint ("short|long", as everywhere).
QAction *addMenuItem(QMenu *menu, const QString &caption, const QString &hint, bool enabled = true);

// The bar's menus by ascending group index; where both sides have an index, the child's
// menus stand in place of the frame's.
QList<QMenu *> mergedMenus(const QList<QMenu *> &frameMenus, const QList<QMenu *> &childMenus);

// Shows exactly these menus on the bar, in this order.
void showMenus(QMenuBar *bar, const QList<QMenu *> &menus);

} // namespace platform
