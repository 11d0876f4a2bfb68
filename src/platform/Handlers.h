// Binding handlers to Qt signals and raising component events, always through the default
// error report. The forms and components bind nothing any other way, so that no handler can
// let an error escape into Qt's event dispatch, and one that is not guarded shows at review.
#pragma once

#include "platform/ErrorReport.h"

#include <QAction>
#include <functional>
#include <type_traits>
#include <utility>

namespace platform {

// Connects the signal to the handler, which runs guarded. The handler may take the signal's
// arguments or none of them.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection bind(const Sender *sender, Signal signal, const QObject *context, Handler handler,
                             Qt::ConnectionType type = Qt::AutoConnection)
{
    return QObject::connect(
        sender, signal, context,
        [handler = std::move(handler)](auto &&...arguments) {
            guarded([&] {
                if constexpr (std::is_invocable_v<const Handler &, decltype(arguments)...>)
                    handler(std::forward<decltype(arguments)>(arguments)...);
                else
                    handler();
            });
        },
        type);
}

// Raises a component's event: an empty one is skipped, and an error its handler raises is
// reported there and goes no further.
template <typename... Parameters, typename... Arguments>
void raise(const std::function<void(Parameters...)> &event, Arguments &&...arguments)
{
    if (event)
        guarded([&] { event(std::forward<Arguments>(arguments)...); });
}

// The action's trigger runs form->handler(action).
template <typename Form>
void onTriggered(QAction *action, Form *form, void (Form::*handler)(QObject *))
{
    bind(action, &QAction::triggered, form, [form, action, handler] { (form->*handler)(action); });
}

} // namespace platform
