// Prints where the main frame's controls lie inside a frame of the program's first size, as
// "name x y width height" in the frame's client coordinates, for the end-to-end test. Run on
// the same X server as the program, it lays the frame out with the same style and fonts.
#include "components/longlist.h"
#include "forms/Main.h"
#include "platform/Application.h"
#include "platform/Drives.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

void print(const char *name, const QWidget *frame, const QWidget *widget)
{
    const QPoint at = widget->mapTo(frame, QPoint(0, 0));
    std::printf("%s %d %d %d %d\n", name, at.x(), at.y(), widget->width(), widget->height());
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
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
