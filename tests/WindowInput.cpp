// Test input through the top-level QWindow, with timestamps that follow one another as a real
// mouse's do.
#include "WindowInput.h"

#include <QApplication>
#include <QPointer>
#include <QRect>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest>

// Turns points in a widget into events on its top-level window. A mouse gesture resolves its
// target with targetOf() and passes through send(), while wheel steps, drags and keys have their
// own routes; pending events are processed before control returns to the test. Two pieces of state
// outlive a call: the buttons held, in s_buttons, and QTest's mouse timestamp, which advance()
// moves on. A press() therefore needs its release(), or later moves, wheel steps and drops still
// report the button as down.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

// Qt's window-system entries for drags, which its platform plugins call, declared as Qt
// declares them (its private headers are not installed). The answers are returned in memory
// of their layout: whether accepted, the action, and for a move the rectangle it holds for.
namespace input::answers {
struct Drop
{
    bool accepted;
    Qt::DropAction action;
};
// The rectangle must follow the two inherited fields directly. A function's return type is not
// part of its linker name on this platform, so a layout that differs from Qt's would still link
// and then be read wrongly.
struct Drag : Drop
{
    QRect answerRect;
};
} // namespace input::answers

class QWindowSystemInterface
{
public:
    Q_GUI_EXPORT static input::answers::Drag handleDrag(QWindow *window, const QMimeData *dropData, const QPoint &p,
                                                        Qt::DropActions supportedActions, Qt::MouseButtons buttons,
                                                        Qt::KeyboardModifiers modifiers);
    Q_GUI_EXPORT static input::answers::Drop handleDrop(QWindow *window, const QMimeData *dropData, const QPoint &p,
                                                        Qt::DropActions supportedActions, Qt::MouseButtons buttons,
                                                        Qt::KeyboardModifiers modifiers);
};

namespace input {
namespace {

// The buttons down now, whichever widget they were pressed on.
Qt::MouseButtons s_buttons;

// One place for all events of a gesture. The QPointer turns null when the window is destroyed, so
// later events can notice that.
struct Target
{
    QPointer<QWindow> window;
    QPointF local;
    QPointF global;
};

Target targetOf(QWidget *widget, QPoint at)
{
    QWidget *top = widget->window();
    QWindow *window = top->windowHandle();
    Q_ASSERT_X(window, "input", "the widget's window is not shown");
    // The window needs the point in its own coordinates: for a widget at (10, 20) in its window,
    // the point (3, 4) becomes (13, 24).
    const QPoint inTop = widget->mapTo(top, at);
    return {window, QPointF(inTop), QPointF(widget->mapToGlobal(at))};
}

// The clock shared with QTest's own window input, so that mixing both keeps time moving on.
int advance(int milliseconds)
{
    QTest::lastMouseTimestamp += milliseconds;
    return QTest::lastMouseTimestamp;
}

void send(const Target &t, Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers modifiers, int timestamp)
{
    if (!t.window)
        return; // the window went meanwhile: the event goes nowhere
    // The state sent is the one after the change, as Qt expects: a left press reports the left
    // button as held, its release reports none, and a right press during a left drag reports both.
    if (type == QEvent::MouseButtonPress)
        s_buttons |= button;
    else if (type == QEvent::MouseButtonRelease)
        s_buttons &= ~button;
    qt_handleMouseEvent(t.window, t.local, t.global, s_buttons, button, type, modifiers, timestamp);
    // Effects that were only queued, such as a repaint or a deferred close, happen before the
    // gesture's next event.
    QCoreApplication::processEvents();
}

// One millisecond more than the interval: 401 when the style hint is 400.
int pastDoubleClick()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1;
}

} // namespace

QPoint centre(QWidget *widget)
{
    return widget->rect().center();
}

void move(QWidget *widget, QPoint at)
{
    send(targetOf(widget, at), Qt::NoButton, QEvent::MouseMove, Qt::NoModifier, advance(5));
}

void press(QWidget *widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    send(targetOf(widget, at), button, QEvent::MouseButtonPress, modifiers, advance(5));
}

void release(QWidget *widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    send(targetOf(widget, at), button, QEvent::MouseButtonRelease, modifiers, advance(5));
}

// The mouse stays where it is: every event of a click goes to the same window and point,
// whatever the first one did to the widget that was there.
void click(QWidget *widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    const Target t = targetOf(widget, at);
    send(t, button, QEvent::MouseButtonPress, modifiers, advance(5));
    send(t, button, QEvent::MouseButtonRelease, modifiers, advance(5));
    // With an interval of 400, a press at time 5 and its release at 10 leave the clock at 411. The
    // next press comes at 416, which is 411 after the first and too late to pair with it.
    advance(pastDoubleClick());
}

void doubleClick(QWidget *widget, QPoint at, Qt::MouseButton button)
{
    // A plain press() and release() leave no gap behind them, so without this the first press here
    // could be taken as the second half of a double click.
    advance(pastDoubleClick());
    const Target t = targetOf(widget, at);
    // The presses fall 10 ms apart on the input's clock, at 5 and 15 after the gap.
    for (int i = 0; i < 2; ++i) {
        send(t, button, QEvent::MouseButtonPress, Qt::NoModifier, advance(5));
        send(t, button, QEvent::MouseButtonRelease, Qt::NoModifier, advance(5));
    }
    advance(pastDoubleClick());
}

void tripleClick(QWidget *widget, QPoint at)
{
    advance(pastDoubleClick());
    const Target t = targetOf(widget, at);
    // Qt reports the second press as a double click and the third as a plain press again; a widget
    // that knows triple clicks has to recognise the third itself.
    for (int i = 0; i < 3; ++i) {
        send(t, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier, advance(5));
        send(t, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier, advance(5));
    }
    advance(pastDoubleClick());
}

void click(QWidget *widget)
{
    click(widget, centre(widget));
}

void doubleClick(QWidget *widget)
{
    doubleClick(widget, centre(widget));
}

void pause()
{
    // Only the timestamps move. No real time passes, so this does not make the program's own
    // timers fire.
    advance(pastDoubleClick());
}

void wheel(QWidget *widget, QPoint at, int angleDelta)
{
    wheel(widget, at, angleDelta, Qt::NoModifier);
}

void wheel(QWidget *widget, QPoint at, int angleDelta, Qt::KeyboardModifiers modifiers)
{
    const Target t = targetOf(widget, at);
    // The pixel delta stays empty and the angle goes into y, which makes this a vertical step of
    // an ordinary wheel. Buttons held by an earlier press() are reported with it.
    QWheelEvent event(t.local, t.global, QPoint(), QPoint(0, angleDelta), s_buttons, modifiers, Qt::NoScrollPhase,
                      false);
    event.setTimestamp(quint64(advance(5)));
    // Sent straight to the window, which passes it on to the widget under the point.
    QCoreApplication::sendEvent(t.window, &event);
    QCoreApplication::processEvents();
}

bool drop(QWidget *widget, QPoint at, const QMimeData *data, Qt::DropActions actions, Qt::KeyboardModifiers modifiers)
{
    const Target t = targetOf(widget, at);
    if (!t.window)
        return false;
    const QPoint local = t.local.toPoint();
    // The drag has to come first: Qt gives a drop to the widget that took the drag when it
    // entered, and without one the drop is refused.
    QWindowSystemInterface::handleDrag(t.window, data, local, actions, s_buttons, modifiers);
    QCoreApplication::processEvents();
    // Handlers of the drag have run by now and may have destroyed the window.
    if (!t.window)
        return false;
    const answers::Drop answer =
        QWindowSystemInterface::handleDrop(t.window, data, local, actions, s_buttons, modifiers);
    QCoreApplication::processEvents();
    return answer.accepted;
}

void key(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(widget->window()->windowHandle(), key, modifiers);
    QCoreApplication::processEvents();
}

void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(widget->window()->windowHandle(), c.toLatin1());
    QCoreApplication::processEvents();
}

void keyToFocus(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // With no focus window the key is dropped silently.
    if (QWindow *window = QGuiApplication::focusWindow())
        QTest::keyClick(window, key, modifiers);
    QCoreApplication::processEvents();
}

void typeToFocus(const QString &text)
{
    for (const QChar c : text) {
        // Asked again for each character, because one key may open or close a window and so move
        // the focus for the rest.
        if (QWindow *window = QGuiApplication::focusWindow())
            QTest::keyClick(window, c.toLatin1());
    }
    QCoreApplication::processEvents();
}

} // namespace input
