// Quenvar's entry point: the application object, the main frame and the message loop.
#include "forms/Main.h"
#include "platform/Application.h"
#include "platform/Resources.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quenvar"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quenvar"));
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(platform::loadBitmap(QStringLiteral("QUENVAR")))));
    platform::Application::instance();

    TMainForm frame;
    MainForm = &frame;
    frame.show();
    return QApplication::exec();
}
