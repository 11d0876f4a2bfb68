// Group-index merging of menu bars.
#include "platform/MenuMerge.h"

#include "platform/Application.h"

#include <QMenu>
#include <QMenuBar>
#include <QVariant>

#include <algorithm>
#include <set>

namespace platform {
namespace {
const char groupIndexProperty[] = "quenvarGroupIndex";
}

void setGroupIndex(QMenu *menu, int index)
{
    menu->setProperty(groupIndexProperty, index);
}

int groupIndex(const QMenu *menu)
{
    // A menu that was given no index has no such property; the invalid variant converts to 0, so
    // the menu sorts with group 0.
    return menu->property(groupIndexProperty).toInt();
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a caption, then its hint, as everywhere.
QMenu *newMenu(QWidget *owner, const QString &caption, const QString &hint, int index)
{
    auto *menu = new QMenu(caption, owner);
    setHint(menu, hint);
    setGroupIndex(menu, index);
    return menu;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a caption, then its hint, as everywhere.
QAction *addMenuItem(QMenu *menu, const QString &caption, const QString &hint, bool enabled)
{
    QAction *action = menu->addAction(caption);
    setHint(action, hint);
    action->setEnabled(enabled);
    return action;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the frame's, then the child's, as they merge.
QList<QMenu *> mergedMenus(const QList<QMenu *> &frameMenus, const QList<QMenu *> &childMenus)
{
    // The child's indices are gathered first because one child menu displaces every frame menu of
    // the same index, however many there are.
    std::set<int> childIndices;
    for (QMenu *menu : childMenus)
        childIndices.insert(groupIndex(menu));

    QList<QMenu *> merged = childMenus;
    for (QMenu *menu : frameMenus) {
        if (!childIndices.count(groupIndex(menu)))
            merged.append(menu);
    }
    // Stable, so menus of one side that share an index keep their given order. Frame indices 0, 1,
    // 9 and child indices 1, 5 give 0, 1, 5, 9, with the 1 coming from the child.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const QMenu *a, const QMenu *b) { return groupIndex(a) < groupIndex(b); });
    return merged;
}

void showMenus(QMenuBar *bar, const QList<QMenu *> &menus)
{
    QList<QAction *> wanted;
    for (QMenu *menu : menus)
        wanted.append(menu->menuAction());
    // The same menus in the same order leave the bar untouched, which spares it being emptied and
    // refilled.
    if (bar->actions() == wanted)
        return;
    // Removing an action only takes it off the bar; the menu stays with its owner and can be shown
    // again later. The loop runs over a returned list, so removal does not disturb it.
    for (QAction *action : bar->actions())
        bar->removeAction(action);
    bar->addActions(wanted);
}

} // namespace platform
