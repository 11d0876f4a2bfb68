// What the benchmarks of a running frame share: the process's memory figures, a count of the
// paints, the event loop run until nothing more is painted, and a step's time.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

#include <fstream>
#include <string>

namespace bench {

// A figure of /proc/self/status in KiB: VmRSS, VmHWM.
inline long statusKb(const char *key)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return 0;
}

// Counts the paint events of the whole application.
class PaintWatch final : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Runs the event loop until what is shown has been painted and a pass paints nothing more.
inline void settle(PaintWatch &watch)
{
    for (int quiet = 0; quiet < 2;) {
        const int before = watch.paints;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        quiet = watch.paints == before ? quiet + 1 : 0;
    }
}

template <typename F>
double seconds(F f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace bench
