// A form's OnMouseMove: raised for mouse moves over bare parts of the form, the parts that no
// child control covers (the form itself, and areas registered as bare, such as the MDI area's
// empty background).
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace platform {

using TMouseMoveEvent = std::function<void(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;

class FormMouseMove final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormMouseMove)

public:
    // The form's hook, made on first use. X and Y are in the form's coordinates.
    static FormMouseMove *of(QWidget *form);
    // The form's hook if it has one; nullptr otherwise (nothing is made).
    static FormMouseMove *find(QWidget *form);

    TMouseMoveEvent OnMouseMove;
    // Who installed the current handler, so that it can be put back when that one goes.
    QPointer<QObject> installedBy;

    // Mouse moves over this widget count as moves over the bare form.
    void addBareArea(QWidget *area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FormMouseMove(QWidget *form);
    QWidget *m_form;
};

} // namespace platform
