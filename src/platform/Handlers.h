// Binding the forms' handlers (methods taking the sender) to Qt signals, guarded.
#pragma once

#include "platform/ErrorReport.h"

#include <QAbstractButton>
#include <QAction>

namespace platform {

// The action's trigger runs form->handler(action) through the default error report.
template <typename Form>
void onTriggered(QAction *action, Form *form, void (Form::*handler)(QObject *))
{
    QObject::connect(action, &QAction::triggered, form,
                     [form, action, handler] { guarded([&] { (form->*handler)(action); }); });
}

// The button's click runs form->handler(button) through the default error report.
template <typename Form>
void onClicked(QAbstractButton *button, Form *form, void (Form::*handler)(QObject *))
{
    QObject::connect(button, &QAbstractButton::clicked, form,
                     [form, button, handler] { guarded([&] { (form->*handler)(button); }); });
}

} // namespace platform
