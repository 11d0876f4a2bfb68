// Paint events of the window run through the procedure chain.
#include "platform/WindowProc.h"

#include "platform/ErrorReport.h"

#include <QAbstractScrollArea>
#include <QMdiArea>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace platform {

// Turns a window's paint event into one WM_ERASEBKGND message for the procedure in front. A
// procedure put there with SetWindowLong can hand what it does not handle to the one it replaced
// through CallWindowProc, down to the filling lambda made in the constructor. The window owns its
// chain as a child object.
WndProc MakeObjectInstance(WindowProcedure procedure)
{
    return std::make_shared<const WindowProcedure>(std::move(procedure));
}

WindowProcChain *WindowProcChain::of(QWidget *window)
{
    // Direct children only: a nested widget may have a chain of its own, which must not be taken
    // for this window's.
    if (auto *existing = window->findChild<WindowProcChain *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new WindowProcChain(window);
}

WindowProcChain::WindowProcChain(QWidget *window) : QObject(window), m_window(window)
{
    // The window's own erasing: an MDI client fills itself with its area's background.
    m_current = MakeObjectInstance([window](TMessage &message) -> qintptr {
        if (message.Msg != WM_ERASEBKGND || !message.WParam)
            return 0;
        auto *area = qobject_cast<QMdiArea *>(window->parentWidget());
        const QBrush brush = area ? area->background() : window->palette().window();
        message.WParam->fillRect(window->rect(), brush);
        return 1;
    });
    window->installEventFilter(this);
}

WndProc WindowProcChain::SetWindowLong(WndProc procedure)
{
    WndProc previous = std::move(m_current);
    m_current = std::move(procedure);
    return previous;
}

qintptr WindowProcChain::CallWindowProc(const WndProc &procedure, TMessage &message) const
{
    return procedure && *procedure ? (*procedure)(message) : 0;
}

bool WindowProcChain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Paint) {
        QPainter painter(m_window);
        painter.setClipRegion(static_cast<QPaintEvent *>(event)->region());
        TMessage erase;
        erase.Msg = WM_ERASEBKGND;
        erase.WParam = &painter;
        // The copied pointer keeps the function alive during the call even if SetWindowLong drops
        // the last other reference.
        const WndProc procedure = m_current; // a procedure may replace itself meanwhile
        guarded([&] { CallWindowProc(procedure, erase); });
        // True ends the event here, so the widget's own paintEvent does not run after the
        // procedures.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
