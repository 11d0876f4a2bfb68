// Keeps a top-level window's whole frame, the window manager's title bar and borders included,
// within the free area of its screen when it is first shown.
#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

namespace platform {

// Where a window of this frame goes so that its frame, with these decorations around the client
// area, lies within the available area: as large as it was or smaller, moved no more than
// needed. Returns the frame's new geometry.
QRect fittedFrame(const QRect &frame, const QRect &available);

// Watches the window until the window manager has told its decorations, then fits its frame to
// the screen's available area once. The client area alone is all that can be sized before the
// window is shown; the decorations are known only after.
class FirstFrameFit final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FirstFrameFit)

public:
    explicit FirstFrameFit(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
};

} // namespace platform
