// Times loading and saving of large INI files at two sizes, so that linear growth shows:
// the text file layer alone (read and decode; encode and write) and the whole document
// window (OpenFile with the editor and the section menu; SaveFile), with the document's peak
// memory against the file's size.
//   quenvar_bench_textfile [DIR] [RUNS]
#include "Bench.h"
#include "forms/Unit1.h"
#include "platform/Application.h"
#include "platform/TextFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>

#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

// An INI file of about the given size: sections of twenty keys, CR LF line breaks, a few
// characters beyond ASCII so that it decodes as UTF-8.
QByteArray makeIni(qsizetype size)
{
    QByteArray out;
    out.reserve(size + 1024);
    for (int section = 0; out.size() < size; ++section) {
        out += "[Section " + QByteArray::number(section) + "]\r\n";
        for (int key = 0; key < 20; ++key)
            out += "key" + QByteArray::number(key) + "=value " + QByteArray::number(section * 20 + key) +
                   " caf\xC3\xA9\r\n";
    }
    return out;
}

void writeFile(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != ssize_t(bytes.size()))
        std::fprintf(stderr, "cannot write %s\n", path.constData());
    ::close(fd);
}

// This process's resident memory and its peak, in bytes; the peak can be reset.
qint64 statusValue(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Row
{
    double load = 0, save = 0, open = 0, saveWindow = 0;
    qint64 peak = 0;
};

Row measure(const QByteArray &path, int runs, QMdiArea &area)
{
    Row row;
    platform::TextFileContents contents;
    row.load = bench::timeRuns(runs, [&] { contents = platform::loadTextFile(path); });
    const QByteArray copy = path + ".saved";
    row.save = bench::timeRuns(runs, [&] { platform::saveFileBytes(copy, contents.format.encode(contents.text)); });
    contents = {};
    ::unlink(copy.constData());

    std::vector<double> opens, saves;
    for (int i = 0; i < runs; ++i) {
        auto *window = new TEditForm(&area);
        QApplication::processEvents();
        ::malloc_trim(0); // what earlier runs freed is not counted against this one
        resetPeak();
        const qint64 before = statusValue("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        window->OpenFile(QString::fromLocal8Bit(path));
        QApplication::processEvents();
        opens.push_back(double(timer.nsecsElapsed()) / 1e9);
        row.peak = std::max(row.peak, statusValue("VmHWM:") - before);
        window->SetFileName(QString::fromLocal8Bit(copy));
        timer.restart();
        window->SaveFile();
        saves.push_back(double(timer.nsecsElapsed()) / 1e9);
        delete window;
        QApplication::processEvents();
        ::unlink(copy.constData());
    }
    row.open = bench::median(opens);
    row.saveWindow = bench::median(saves);
    return row;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::initializeApplication();
    const QByteArray dir = argc > 1 ? QByteArray(argv[1]) : QByteArray("/tmp/quenvar-bench-text");
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    QDir().mkpath(QString::fromLocal8Bit(dir));

    QMdiArea area;
    area.resize(1000, 700);
    area.show();

    std::printf("median of %d runs; the window's open includes the editor and the section menu\n", runs);
    std::printf("  %-8s %10s %10s %12s %12s %14s\n", "size", "load", "save", "window open", "window save", "open peak");
    Row rows[2];
    const int sizes[2] = {10, 50};
    for (int i = 0; i < 2; ++i) {
        const QByteArray path = dir + "/bench" + QByteArray::number(sizes[i]) + "mb.ini";
        const QByteArray bytes = makeIni(qsizetype(sizes[i]) << 20);
        writeFile(path, bytes);
        rows[i] = measure(path, runs, area);
        std::printf("  %5d MB %8.3f s %8.3f s %10.3f s %10.3f s %8.0f MiB %4.1fx\n", sizes[i], rows[i].load,
                    rows[i].save, rows[i].open, rows[i].saveWindow, double(rows[i].peak) / (1 << 20),
                    double(rows[i].peak) / double(bytes.size()));
        ::unlink(path.constData());
    }
    std::printf("  50 MB / 10 MB: load %.1fx, save %.1fx, window open %.1fx, window save %.1fx (5x is linear)\n",
                rows[1].load / rows[0].load, rows[1].save / rows[0].save, rows[1].open / rows[0].open,
                rows[1].saveWindow / rows[0].saveWindow);
    return 0;
}
