// Memory and time of the found-file list holding a scan's worth of paths: the bytes each
// entry costs (malloc's own count and the process's resident size), appending, and showing.
//   quenvar_bench_list [ENTRIES] [PATH_BYTES]      (defaults: 193,941 entries of 112 bytes)
#include "components/longlist.h"
#include "platform/Application.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

long residentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

std::size_t mallocInUse()
{
    return mallinfo2().uordblks + mallinfo2().hblkhd;
}

// A path of `length` bytes, different for every i, as a scan reports them.
QByteArray pathOf(int i, int length)
{
    QByteArray path =
        "/home/user/.local/share/applications/wine/Programs/Vendor " + QByteArray::number(i % 977) + "/Product/config/";
    const QByteArray name = "settings" + QByteArray::number(i) + ".ini";
    path += QByteArray(std::max(0, length - int(path.size()) - int(name.size())), 'x');
    path += name;
    return path.left(length);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::initializeApplication();
    const int entries = argc > 1 ? std::atoi(argv[1]) : 193941;
    const int length = argc > 2 ? std::atoi(argv[2]) : 112;

    QWidget form;
    auto *list = new TLongListbox(&form);
    list->resize(164, 600);
    form.resize(400, 600);
    form.show();
    QApplication::processEvents();

    malloc_trim(0);
    const std::size_t heapBefore = mallocInUse();
    const long rssBefore = residentKb();
    QElapsedTimer timer;
    timer.start();
    // Each path is made as it is reported, and dropped after, as the scanner does.
    for (int i = 0; i < entries; ++i) {
        const QByteArray native = pathOf(i, length);
        list->Items().Add(platform::displayPath(native), native);
    }
    const double append = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    while (list->model()->rowCount() < entries)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    list->scrollToBottom();
    list->repaint();
    const double show = double(timer.nsecsElapsed()) / 1e9;
    const double heap = double(mallocInUse() - heapBefore) / entries;
    const double rss = double(residentKb() - rssBefore) * 1024.0 / entries;

    const bool same = list->Items().path(entries - 1).native == pathOf(entries - 1, length) &&
                      list->Items()[entries / 2] == platform::displayPath(pathOf(entries / 2, length));
    std::printf("%d entries of %d bytes\n", entries, length);
    std::printf("  per entry: %.0f bytes in use by malloc, %.0f bytes resident\n", heap, rss);
    std::printf("  appending all: %.3f s; showing the list and its last page: %.3f s\n", append, show);
    std::printf("  entries read back %s\n", same ? "unchanged" : "CHANGED");
    std::fflush(stdout);
    return same ? 0 : 1;
}
