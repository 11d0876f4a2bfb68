// The message pump: Qt's own pass, preceded where possible by glib's cheaper question
// whether any source has something waiting.
#include "platform/MessagePump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#ifdef QUENVAR_HAVE_GLIB
#include <glib.h>
#endif

namespace platform {
namespace {

#ifdef QUENVAR_HAVE_GLIB
// Qt's glib dispatcher takes the messages of the application's own thread from glib's
// default main context. Asked afresh at every pass: it costs little beside the pass.
bool dispatchesDefaultContext(const QAbstractEventDispatcher *dispatcher)
{
    return dispatcher == QCoreApplication::eventDispatcher() && dispatcher->inherits("QEventDispatcherGlib");
}

// Whether provably nothing waits in the default main context. Every source is prepared, as
// an iteration of the context would: Qt's posted events and wake-ups from any thread, its
// window system events, its timers and glib's own timeouts and idles answer there (or give
// a timeout of 0, which counts as waiting). With none ready, the query lists the descriptors
// of every priority; it always holds the context's wake-up, which only the context itself
// reads, so one descriptor means that no source waits for one (a socket, a pipe).
bool nothingWaits()
{
    GMainContext *context = g_main_context_default();
    if (!g_main_context_acquire(context))
        return false; // another thread iterates it: let Qt's pass deal with that
    gint priority = G_MAXINT;
    const bool ready = g_main_context_prepare(context, &priority);
    gint timeout = -1;
    GPollFD first{};
    const gint descriptors = ready ? 0 : g_main_context_query(context, priority, &timeout, &first, 1);
    g_main_context_release(context);
    return !ready && descriptors == 1 && timeout != 0;
}
#endif

} // namespace

void processMessages()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
#ifdef QUENVAR_HAVE_GLIB
    if (dispatchesDefaultContext(dispatcher) && nothingWaits()) {
        // What Qt's pass tells those who watch the dispatcher, also when it finds nothing.
        Q_EMIT dispatcher->awake();
        return;
    }
#endif
    QCoreApplication::processEvents();
}

} // namespace platform
