// The application's message pump for code that runs long on the GUI thread.
#pragma once

namespace platform {

// Handles every message waiting in the calling thread's queue (posted events and paints,
// window input, timers that are due, sockets that are ready) and returns when none is left,
// as QCoreApplication::processEvents() does.
//
// Where that queue is glib's main context (Qt's usual dispatcher on Linux), it first asks
// every event source of the context whether it has anything to hand out. When none has, and
// the only descriptor to poll is the context's own wake-up, which no source reads, Qt's pass
// would find nothing either, so it is left out, and with it the poll system call.
void processMessages();

} // namespace platform
