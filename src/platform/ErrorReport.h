// The default error report: every handler the event loop reaches runs through guarded().
#pragma once

#include <QString>

#include <exception>
#include <utility>

class QWidget;

namespace platform {

// Shows the error box: captioned with the application title, an error icon, OK,
// and the message followed by a full stop.
void reportError(const QString &message);

// Reports whatever the current exception is; a silent abort reports nothing.
void reportCurrentException() noexcept;

// Runs a handler so that no exception leaves it: errors end the handler and are reported.
template <typename Handler>
void guarded(Handler &&handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        reportCurrentException();
    }
}

} // namespace platform
