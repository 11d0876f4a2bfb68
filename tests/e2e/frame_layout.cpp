// Prints where the main frame's controls lie inside a frame of the program's first size, as
// "name x y width height" in the frame's client coordinates, for the end-to-end test. Run on
// the same X server as the program, it lays the frame out with the same style and fonts.
// With "--wait-for-ink X Y WIDTH HEIGHT" it waits instead, up to ten seconds, until that part
// of the screen shows something dark (text), and exits 0 then, 1 if it never does.
#include "components/longlist.h"
#include "forms/Main.h"
#include "platform/Application.h"
#include "platform/Drives.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

void print(const char *name, const QWidget *frame, const QWidget *widget)
{
    const QPoint at = widget->mapTo(frame, QPoint(0, 0));
    std::printf("%s %d %d %d %d\n", name, at.x(), at.y(), widget->width(), widget->height());
}

// Whether the part of the screen holds a pixel as dark as text.
bool inked(const QRect &part)
{
    const QImage shown =
        QGuiApplication::primaryScreen()->grabWindow(0, part.x(), part.y(), part.width(), part.height()).toImage();
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (qGray(shown.pixel(x, y)) < 96)
                return true;
        }
    }
    return false;
}

int waitForInk(const QRect &part)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        if (inked(part))
            return 0;
        QTimer wait;
        wait.setSingleShot(true);
        QEventLoop loop;
        QObject::connect(&wait, &QTimer::timeout, &loop, &QEventLoop::quit);
        wait.start(20);
        loop.exec();
    }
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc == 6 && QByteArray(argv[1]) == "--wait-for-ink")
        return waitForInk(QRect(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt(),
                                QString::fromLatin1(argv[4]).toInt(), QString::fromLatin1(argv[5]).toInt()));
    platform::initializeApplication();
    TMainForm frame;
    MainForm = &frame;
    frame.show();
    // Once the X server shows the frame its size is the one it has there, and the layout that
    // follows the size is done in the pass after.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &frame, [&] {
        if (!frame.windowHandle() || !frame.windowHandle()->isExposed())
            return;
        poll.stop();
        QTimer::singleShot(0, &frame, [&] {
            std::printf("frame 0 0 %d %d\n", frame.width(), frame.height());
            print("DS1", &frame, frame.DS1);
            print("ScanButton", &frame, frame.ScanButton);
            print("LLB1", &frame, frame.LLB1->viewport());
            std::fflush(stdout);
            QApplication::exit(0);
        });
    });
    poll.start(10);
    return QApplication::exec();
}
