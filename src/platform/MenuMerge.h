// Menus with group indices, merged into one menu bar while a document window is active.
#pragma once

#include <QList>

class QMenu;
class QMenuBar;

namespace platform {

void setGroupIndex(QMenu *menu, int groupIndex);
int groupIndex(const QMenu *menu);

// The bar's menus by ascending group index; where both sides have an index, the child's
// menus stand in place of the frame's.
QList<QMenu *> mergedMenus(const QList<QMenu *> &frameMenus, const QList<QMenu *> &childMenus);

// Shows exactly these menus on the bar, in this order.
void showMenus(QMenuBar *bar, const QList<QMenu *> &menus);

} // namespace platform
