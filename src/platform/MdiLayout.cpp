// Horizontal tiling and icon arrangement for the MDI area.
#include "platform/MdiLayout.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace platform {

void tileHorizontally(QMdiArea *area)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : area->subWindowList(QMdiArea::CreationOrder)) {
        if (w->isVisible() && !w->isMinimized())
            windows.append(w);
    }
    // Returning here also keeps the division by the number of windows below from dividing by zero.
    if (windows.isEmpty())
        return;
    const QRect client = area->viewport()->rect();
    const int height = client.height() / int(windows.size());
    int top = 0;
    for (QMdiSubWindow *w : windows) {
        // A maximized window returns to its normal state first, so that the geometry set next
        // applies to it.
        if (w->isMaximized())
            w->showNormal();
        // A window whose minimum is taller than its share keeps that minimum and overlaps the next
        // one, since top still advances by the share alone.
        w->setGeometry(0, top, client.width(), qMax(height, w->minimumSizeHint().height()));
        top += height;
    }
}

void arrangeIcons(QMdiArea *area)
{
    const QRect client = area->viewport()->rect();
    int left = 0;
    int bottom = client.height();
    for (QMdiSubWindow *w : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!w->isVisible() || !w->isMinimized())
            continue;
        const QSize size = w->size();
        // Icons wrap upwards: in an area 400 wide, a third icon of 160 would end at 480, so it
        // starts a new row above. The test for left > 0 keeps an icon wider than the area from
        // leaving an empty row.
        if (left > 0 && left + size.width() > client.width()) {
            left = 0;
            bottom -= size.height();
        }
        w->move(left, bottom - size.height());
        left += size.width();
    }
}

} // namespace platform
