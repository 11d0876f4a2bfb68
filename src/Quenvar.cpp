// Quenvar's entry point: the application object, the main frame and the message loop.
#include "forms/Main.h"
#include "platform/Application.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    platform::initializeApplication();

    TMainForm frame;
    MainForm = &frame;
    frame.show();
    return QApplication::exec();
}
