// The form-wide mouse-move hook.
#include "platform/FormMouseMove.h"

#include "platform/ErrorReport.h"

#include <QMouseEvent>
#include <QWidget>

namespace platform {

// Reports mouse moves over a form and its registered bare areas to one handler, in the form's
// coordinates, through an event filter kept as a direct child of the form.
FormMouseMove *FormMouseMove::find(QWidget *form)
{
    return form->findChild<FormMouseMove *>(QString(), Qt::FindDirectChildrenOnly);
}

FormMouseMove *FormMouseMove::of(QWidget *form)
{
    if (FormMouseMove *existing = find(form))
        return existing;
    return new FormMouseMove(form);
}

FormMouseMove::FormMouseMove(QWidget *form) : QObject(form), m_form(form)
{
    addBareArea(form);
}

void FormMouseMove::addBareArea(QWidget *area)
{
    // Without tracking, Qt sends moves only while a button is held.
    area->setMouseTracking(true);
    area->installEventFilter(this);
}

bool FormMouseMove::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove && OnMouseMove) {
        auto *area = static_cast<QWidget *>(watched);
        auto *move = static_cast<QMouseEvent *>(event);
        // For an area at (10, 20) in the form, its own (5, 5) becomes (15, 25).
        const QPoint p = area == m_form ? move->position().toPoint() : area->mapTo(m_form, move->position().toPoint());
        const Qt::KeyboardModifiers shift = move->modifiers();
        const TMouseMoveEvent handler = OnMouseMove; // a handler may replace itself
        guarded([&] { handler(m_form, shift, p.x(), p.y()); });
    }
    // The base returns false, so the widget still gets the move.
    return QObject::eventFilter(watched, event);
}

} // namespace platform
