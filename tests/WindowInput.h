// Mouse and keyboard input for tests, sent through the top-level QWindow as the window system
// sends it, so that Qt's own double-click recognition, mouse grabs, pop-up handling and focus
// run as they do for a user. Points are in the target widget's own coordinates.
#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class QMimeData;
class QWidget;

namespace input {

void move(QWidget *widget, QPoint at);
void press(QWidget *widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void release(QWidget *widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A press and a release; the next press is too late to make a double click of them.
void click(QWidget *widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Two presses and releases at one point within the double-click interval.
void doubleClick(QWidget *widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
// Three presses and releases at one point, each within the double-click interval of the last.
void tripleClick(QWidget *widget, QPoint at);
// The widget's centre, for the overloads without a point.
QPoint centre(QWidget *widget);
void click(QWidget *widget);
void doubleClick(QWidget *widget);

// Lets the double-click interval pass on the input's clock: the next press starts anew.
void pause();

// One step of a mouse wheel (120 units of angle, positive: away from the user).
void wheel(QWidget *widget, QPoint at, int angleDelta);
void wheel(QWidget *widget, QPoint at, int angleDelta, Qt::KeyboardModifiers modifiers);

// A drag carrying data enters the window over the point and is dropped there, as the window
// system reports a drag that another program runs, the mouse buttons held as they are.
// Returns whether the drop was accepted.
bool drop(QWidget *widget, QPoint at, const QMimeData *data, Qt::DropActions actions,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Key presses and releases to the window that holds the widget; Qt gives them to its focus
// widget. type() takes Latin-1 text only.
void key(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void type(QWidget *widget, const QString &text);
// The same to the window that has the keyboard now, wherever the last key put it, as the
// window system gives a user's keys.
void keyToFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void typeToFocus(const QString &text);

} // namespace input
