// The walk's message pump: whatever waits when the walk enters a directory is handled before
// that directory is reported, whichever way it arrived.
#include "components/TreeScan.h"
#include "platform/MessagePump.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QDir>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

#ifdef QUENVAR_HAVE_GLIB
#include <glib-unix.h>
#include <glib.h>
#endif

namespace {

// The paint row compares the count before and after a pump, so each paint event has to add exactly
// one here.
class PaintCounter final : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// Owns both descriptors and closes them once, which is why it can't be copied: a second owner
// would close the same numbers again, perhaps after they had been given out anew.
class Pipe final
{
public:
    Pipe() { QCOMPARE(::pipe(m_fds), 0); }
    ~Pipe()
    {
        ::close(m_fds[0]);
        ::close(m_fds[1]);
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;

    int readEnd() const { return m_fds[0]; }
    void write() { QCOMPARE(::write(m_fds[1], "x", 1), ssize_t(1)); }
    // Takes back the one byte that write() put in. The read blocks on an empty pipe, so each call
    // needs a write before it.
    void drain()
    {
        char c;
        QCOMPARE(::read(m_fds[0], &c, 1), ssize_t(1));
    }

private:
    int m_fds[2] = {-1, -1};
};

#ifdef QUENVAR_HAVE_GLIB
struct CheckedSource
{
    // Has to stay the first member: glib knows only the GSource, and the dispatch callback casts
    // that pointer back to the whole struct.
    GSource source;
    // Borrowed from the row that made the source. The row's cleanup destroys the source before it
    // deletes the flag.
    bool *handled;
};
#endif

} // namespace

class MessagePumpTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whatWaitsIsHandledAtTheNextDirectory_data();
    void whatWaitsIsHandledAtTheNextDirectory();
    void aPumpWithNothingWaitingReturnsAndLaterMessagesStillArrive();
    void qtsPassAndItsPollAreLeftOutOnlyWhenNothingWaits_data();
    void qtsPassAndItsPollAreLeftOutOnlyWhenNothingWaits();
};

// Each row arms one kind of message while the walk reports its start directory; the kind's
// check tells whether it has been handled.
using Arm = std::function<std::function<bool()>(QObject &context)>;
// Lets QTest carry the function in a QVariant, which addColumn and QFETCH need for a type of one's
// own.
Q_DECLARE_METATYPE(Arm)

void MessagePumpTest::whatWaitsIsHandledAtTheNextDirectory_data()
{
    QTest::addColumn<Arm>("arm");

    QTest::newRow("posted event") << Arm([](QObject &context) {
        // Shared by the queued call and the returned check, so the flag lives until the last of
        // them is gone.
        auto handled = std::make_shared<bool>(false);
        // Queued on purpose: called from the object's own thread, the default connection would run
        // the lambda right here and the row would report "at once".
        QMetaObject::invokeMethod(
            &context, [handled] { *handled = true; }, Qt::QueuedConnection);
        return [handled] { return *handled; };
    });
    QTest::newRow("posted from another thread") << Arm([](QObject &context) {
        auto handled = std::make_shared<bool>(false);
        // Off the object's thread the default connection queues the call by itself. Joining before
        // the return means the event is already posted when the walk goes on, and keeps the
        // captured reference to context valid.
        std::thread poster(
            [&context, handled] { QMetaObject::invokeMethod(&context, [handled] { *handled = true; }); });
        poster.join();
        return [handled] { return *handled; };
    });
    QTest::newRow("timer of no interval") << Arm([](QObject &context) {
        auto handled = std::make_shared<bool>(false);
        auto *timer = new QTimer(&context);
        QObject::connect(timer, &QTimer::timeout, [handled] { *handled = true; });
        timer->start(0);
        return [handled] { return *handled; };
    });
    QTest::newRow("timer that has come due") << Arm([](QObject &context) {
        auto handled = std::make_shared<bool>(false);
        auto *timer = new QTimer(&context);
        // A coarse timer may stray from its interval. A precise one of 5 ms is due well within the
        // 20 ms spent below.
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, [handled] { *handled = true; });
        timer->start(5);
        // Spins instead of calling qWait, which would run the event loop and deliver the timeout
        // here. The timer comes due but stays undelivered until the walk pumps.
        QDeadlineTimer due(20);
        while (!due.hasExpired())
            ; // the walk is busy until the timer is due
        return [handled] { return *handled; };
    });
    QTest::newRow("paint") << Arm([](QObject &context) {
        auto *widget = new PaintCounter;
        // A widget can't be the child of a plain QObject, so it is deleted when the context goes.
        // Naming the widget as receiver drops the connection should it go first.
        QObject::connect(&context, &QObject::destroyed, widget, [widget] { delete widget; });
        widget->resize(100, 100);
        widget->show();
        // A window that isn't exposed gets no paint. In that case the check stays false, and the
        // row fails with "still waiting" at the second directory.
        if (!QTest::qWaitForWindowExposed(widget))
            return std::function<bool()>([] { return false; });
        // Taken after the window is up, so the paints of showing it don't count. With 1 paint so
        // far, update() only schedules another and 1 > 1 is false; once the pump has painted, 2 >
        // 1 is true.
        const int before = widget->paints;
        widget->update();
        return std::function<bool()>([widget, before] { return widget->paints > before; });
    });
    QTest::newRow("window system event") << Arm([](QObject &context) {
        // The platform tells a newly shown window that it is exposed through its queue.
        auto *window = new QWindow;
        QObject::connect(&context, &QObject::destroyed, window, [window] { delete window; });
        window->resize(50, 50);
        window->show();
        // If show() exposes the window by itself, nothing went through the queue. The check then
        // never turns true, so the row can't pass without having tested anything.
        const bool exposedAtOnce = window->isExposed();
        return std::function<bool()>([window, exposedAtOnce] { return !exposedAtOnce && window->isExposed(); });
    });
    QTest::newRow("socket notifier") << Arm([](QObject &context) {
        auto pipe = std::make_shared<Pipe>();
        auto handled = std::make_shared<bool>(false);
        auto *notifier = new QSocketNotifier(pipe->readEnd(), QSocketNotifier::Read, &context);
        // The connection holds the pipe, so the read end stays open for as long as the notifier
        // can watch it.
        QObject::connect(notifier, &QSocketNotifier::activated, [pipe, handled, notifier] {
            // The notifier fires for as long as the byte can be read, so it is taken out and the
            // notifier switched off after one activation.
            pipe->drain();
            notifier->setEnabled(false);
            *handled = true;
        });
        pipe->write();
        return [handled] { return *handled; };
    });
#ifdef QUENVAR_HAVE_GLIB
    // Sources of glib's own that another library may have added to the application's loop.
    QTest::newRow("glib timeout") << Arm([](QObject &context) {
        // A plain pointer, since glib's callback takes only a gpointer. It is freed with the
        // context.
        auto *handled = new bool(false);
        QObject::connect(&context, &QObject::destroyed, [handled] { delete handled; });
        // The callback sets the flag and then, through the comma, returns FALSE, which makes glib
        // remove the source after one call.
        g_timeout_add_full(
            G_PRIORITY_DEFAULT, 0, [](gpointer h) { return *static_cast<bool *>(h) = true, FALSE; }, handled, nullptr);
        return [handled] { return *handled; };
    });
    QTest::newRow("glib descriptor") << Arm([](QObject &context) {
        auto pipe = std::make_shared<Pipe>();
        auto *handled = new bool(false);
        const guint id = g_unix_fd_add(
            pipe->readEnd(), G_IO_IN,
            [](gint, GIOCondition, gpointer h) { return *static_cast<bool *>(h) = true, FALSE; }, handled);
        // Capturing the pipe keeps its descriptor open while glib polls it. A callback that has
        // run has already removed its source, so the id is removed only if the flag is still
        // false.
        QObject::connect(&context, &QObject::destroyed, [handled, id, pipe] {
            if (!*handled)
                g_source_remove(id);
            delete handled;
        });
        pipe->write();
        return [handled] { return *handled; };
    });
    QTest::newRow("glib source that tells in its check") << Arm([](QObject &context) {
        // Not ready when prepared, but asks to be checked at once: ready when checked.
        static GSourceFuncs funcs = {[](GSource *, gint *timeout) -> gboolean { return *timeout = 0, FALSE; },
                                     [](GSource *) -> gboolean { return TRUE; },
                                     [](GSource *source, GSourceFunc, gpointer) -> gboolean {
                                         *reinterpret_cast<CheckedSource *>(source)->handled = true;
                                         // The check always says ready, so a source that stayed
                                         // would be dispatched in every later pass.
                                         return G_SOURCE_REMOVE;
                                     },
                                     nullptr,
                                     nullptr,
                                     nullptr};
        auto *handled = new bool(false);
        // The size covers the flag pointer behind the GSource; glib allocates both as one block.
        GSource *source = g_source_new(&funcs, sizeof(CheckedSource));
        reinterpret_cast<CheckedSource *>(source)->handled = handled;
        // A null context means the default one, which Qt's glib dispatcher iterates in the main
        // thread.
        g_source_attach(source, nullptr);
        // Destroying does nothing to a source that dispatch has already removed. The unref gives
        // back the reference from g_source_new, which attaching did not take over.
        QObject::connect(&context, &QObject::destroyed, [handled, source] {
            g_source_destroy(source);
            g_source_unref(source);
            delete handled;
        });
        return [handled] { return *handled; };
    });
#endif
}

// The callback runs once for each directory. At the start directory the check is still empty, so
// the message is armed and must be "waiting"; at "a" the same check must say "handled". Nothing in
// between pumps except the walk itself.
void MessagePumpTest::whatWaitsIsHandledAtTheNextDirectory()
{
    QFETCH(Arm, arm);
#ifdef QUENVAR_HAVE_GLIB
    if (QByteArray(QTest::currentDataTag()).startsWith("glib") &&
        !QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib"))
        QSKIP("Qt's dispatcher here is not glib's main loop (QT_NO_GLIB), so glib's sources are not its messages");
#endif
    QTemporaryDir tree;
    QVERIFY(QDir(tree.path()).mkpath(QStringLiteral("a")));
    platform::processMessages(); // nothing left over from before

    // Owns what the row arms. It goes at the end of the test, also after a failed comparison, and
    // its destroyed signal runs the rows' cleanup.
    auto context = std::make_unique<QObject>();
    TTreeScanner scanner(nullptr);
    std::function<bool()> handled;
    QStringList seen;
    scanner.OnDirectoryFound = [&](QObject *) {
        if (!handled) {
            handled = arm(*context);
            seen.append(handled() ? QStringLiteral("at once") : QStringLiteral("waiting"));
        } else {
            seen.append(handled() ? QStringLiteral("handled") : QStringLiteral("still waiting"));
        }
    };
    scanner.setInitialDirectory(tree.path());
    scanner.Scan();
    // Comparing the whole list also fixes the number of reports at two. "at once" would mean that
    // arming itself delivered the message, which says nothing about the pump.
    QCOMPARE(seen, QStringList({QStringLiteral("waiting"), QStringLiteral("handled")}));
}

void MessagePumpTest::aPumpWithNothingWaitingReturnsAndLaterMessagesStillArrive()
{
    // Many pumps that find nothing, then a message: it is handled by the next one.
    for (int i = 0; i < 1000; ++i)
        platform::processMessages();
    bool handled = false;
    QObject context;
    QMetaObject::invokeMethod(
        &context, [&] { handled = true; }, Qt::QueuedConnection);
    platform::processMessages();
    QVERIFY(handled);
    // A wake-up that nothing followed leaves nothing behind that keeps a later message back.
    QAbstractEventDispatcher::instance()->wakeUp();
    // The first pump uses up the wake-up and the second finds nothing, so the message below meets
    // a pump that has been idle again.
    platform::processMessages();
    platform::processMessages();
    // Reset, or the first message's result would satisfy the last check.
    handled = false;
    QMetaObject::invokeMethod(
        &context, [&] { handled = true; }, Qt::QueuedConnection);
    platform::processMessages();
    QVERIFY(handled);
}

// Each row leaves the queue as it says before the pump that is watched.
using Arrange = std::function<void(QObject &context)>;
Q_DECLARE_METATYPE(Arrange)

void MessagePumpTest::qtsPassAndItsPollAreLeftOutOnlyWhenNothingWaits_data()
{
    QTest::addColumn<Arrange>("arrange");
    // Whether the watched pump is expected to poll glib's context at all.
    QTest::addColumn<bool>("qtsPass");
    QTest::newRow("nothing waiting") << Arrange([](QObject &) {}) << false;
    // This pump runs while arranging, before the counter exists, so its own polls aren't counted.
    QTest::newRow("a wake-up that a pump has handled") << Arrange([](QObject &) {
        QAbstractEventDispatcher::instance()->wakeUp();
        platform::processMessages();
    }) << false;
    QTest::newRow("a posted event") << Arrange([](QObject &context) {
        QMetaObject::invokeMethod(
            &context, [] {}, Qt::QueuedConnection);
    }) << true;
    // No event comes with this wake-up, yet the pump must still make Qt's pass to take it in.
    QTest::newRow("a wake-up") << Arrange([](QObject &) { QAbstractEventDispatcher::instance()->wakeUp(); }) << true;
}

#ifdef QUENVAR_HAVE_GLIB
namespace {

// Counts the polls of glib's default main context while it lives. Qt's pass iterates the
// context, which polls its descriptors each time (with no wait when nothing may block).
class PollCounter final
{
public:
    // The poll function is a plain C pointer, so the lambda can capture nothing and reaches the
    // previous function and the count through statics. Both are set before it is installed. The
    // statics allow only one counter at a time.
    PollCounter() : m_previous(g_main_context_get_poll_func(g_main_context_default()))
    {
        s_previous = m_previous;
        s_polls = 0;
        g_main_context_set_poll_func(g_main_context_default(), [](GPollFD *fds, guint count, gint timeout) {
            ++s_polls;
            return s_previous(fds, count, timeout);
        });
    }
    // Puts the earlier function back, so later rows poll as before.
    ~PollCounter() { g_main_context_set_poll_func(g_main_context_default(), m_previous); }
    PollCounter(const PollCounter &) = delete;
    PollCounter &operator=(const PollCounter &) = delete;

    int polls() const { return s_polls; }

private:
    GPollFunc m_previous;
    static inline GPollFunc s_previous = nullptr;
    static inline int s_polls = 0;
};

} // namespace
#endif

void MessagePumpTest::qtsPassAndItsPollAreLeftOutOnlyWhenNothingWaits()
{
    QFETCH(Arrange, arrange);
    QFETCH(bool, qtsPass);
#ifdef QUENVAR_HAVE_GLIB
    if (!QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib"))
        QSKIP("Qt's dispatcher here is not glib's main loop (QT_NO_GLIB): every pump is Qt's own");
    QObject context;
    platform::processMessages(); // nothing left over from before
    arrange(context);
    // Made after arranging, so that only the pump on the next line is counted.
    const PollCounter counter;
    platform::processMessages();
    // Only zero or not matters, as one pass may poll more than once.
    QCOMPARE(counter.polls() > 0, qtsPass);
#else
    Q_UNUSED(arrange);
    Q_UNUSED(qtsPass);
    QSKIP("built without glib: every pump is Qt's own");
#endif
}

QTEST_MAIN(MessagePumpTest)
#include "tst_messagepump.moc"
