// What the benchmarks of a running frame share: the process's memory figures, a count of the
// paints, the event loop run until nothing more is painted, and a step's time.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <cstdio>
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

// A measurement runs in a fresh child process (`SELF --child PATH`), which prints its figures
// on one line as name=value pairs.
using Sample = QMap<QString, double>;

inline void printSample(const QStringList &names, const Sample &sample)
{
    QStringList out;
    for (const QString &name : names)
        out << name + '=' + QString::number(sample.value(name), 'g', 6);
    std::printf("%s\n", qPrintable(out.join(' ')));
}

inline Sample runChild(const QString &self, const QString &path)
{
    QProcess p;
    p.start(self, {QStringLiteral("--child"), path});
    p.waitForFinished(-1);
    Sample sample;
    for (const QString &field : QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split(' ')) {
        const qsizetype eq = field.indexOf('=');
        if (eq > 0)
            sample[field.left(eq)] = field.mid(eq + 1).toDouble();
    }
    if (p.exitCode() != 0 || sample.isEmpty())
        std::fprintf(stderr, "measurement of %s failed (%d): %s\n", qPrintable(path), p.exitCode(),
                     p.readAllStandardError().constData());
    return sample;
}

// A benchmark's arguments: a number is how many runs, anything else a file, made absolute.
struct Arguments
{
    int runs;
    QStringList files;
};

inline Arguments runsAndFiles(int argc, char **argv, int runs)
{
    Arguments given{runs, {}};
    for (int i = 1; i < argc; ++i) {
        bool number = false;
        const int n = QByteArray(argv[i]).toInt(&number);
        if (number)
            given.runs = n;
        else
            given.files << QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath();
    }
    return given;
}

} // namespace bench
