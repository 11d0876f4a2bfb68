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

namespace detail {

// Calls the handler with the signal's arguments where it takes them, and with none otherwise.
// The choice sits in a template of its own so that the call not taken depends on this
// template's parameters and is discarded unchecked; in bind()'s lambda it would depend on
// none of the lambda's, and clang rejects it there.
template <typename Handler, typename... Arguments>
void callWithArgumentsOrNone(const Handler &handler, Arguments &&...arguments)
{
    if constexpr (std::is_invocable_v<const Handler &, Arguments &&...>)
        handler(std::forward<Arguments>(arguments)...);
    else
        handler();
}

} // namespace detail

// Connects the signal to the handler, which runs guarded. The handler may take the signal's
// arguments or none of them.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection bind(const Sender *sender, Signal signal, const QObject *context, Handler handler,
                             Qt::ConnectionType type = Qt::AutoConnection)
{
    return QObject::connect(
        sender, signal, context,
        [handler = std::move(handler)](auto &&...arguments) {
            guarded([&] { detail::callWithArgumentsOrNone(handler, std::forward<decltype(arguments)>(arguments)...); });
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
