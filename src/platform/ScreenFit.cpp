/*
 * Shrinks and shifts a window's frame into its screen's free area, from an event filter that waits
 * through Move, Resize and Show events until the frame has margins, acts once and deletes itself.
 */
#include "platform/ScreenFit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform {

QRect fittedFrame(const QRect &frame, const QRect &available)
{
    const QSize size = frame.size().boundedTo(available.size());
    // The size is bounded first, so neither clamp's upper limit falls below its lower one. In an
    // area from 0 to 1920, a frame 300 wide at 1800 moves to 1620.
    const int x = std::clamp(frame.x(), available.left(), available.left() + available.width() - size.width());
    const int y = std::clamp(frame.y(), available.top(), available.top() + available.height() - size.height());
    return QRect(QPoint(x, y), size);
}

FirstFrameFit::FirstFrameFit(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

bool FirstFrameFit::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched != m_window || (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show))
        return false;
    const QWindow *handle = m_window->windowHandle();
    const QScreen *screen = m_window->screen();
    // Without decorations (yet) the client area is the frame, and it was sized to fit.
    if (!handle || !screen || !m_window->isVisible() || handle->frameMargins().isNull())
        return false;
    // Comes before the resize and move, whose events would re-enter this filter.
    m_window->removeEventFilter(this);
    const QRect frame = m_window->frameGeometry();
    const QRect fitted = fittedFrame(frame, screen->availableGeometry());
    if (fitted != frame) {
        m_window->resize(m_window->size() - (frame.size() - fitted.size()));
        m_window->move(fitted.topLeft()); // a window's position is its frame's
    }
    deleteLater();
    return false;
}

} // namespace platform
