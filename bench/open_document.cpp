// The program as it starts, with one difference for timing it next to other editors (see
// peer_compare.sh): File > Open's dialog is answered with the file given, and once the frame
// is up the program opens that file through File > Open, unless --no-open says to wait for the
// user to choose File > Open (Ctrl+O). The program itself takes no arguments.
//   quenvar_open_document [--no-open] FILE
#include "forms/Main.h"
#include "platform/Application.h"
#include "platform/FileDialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const bool openAtStart = !(argc == 3 && std::strcmp(argv[1], "--no-open") == 0);
    if (argc != (openAtStart ? 2 : 3)) {
        std::fprintf(stderr, "usage: %s [--no-open] FILE\n", argv[0]);
        return 2;
    }
    platform::initializeApplication();
    QString path = QFileInfo(QString::fromLocal8Bit(argv[argc - 1])).absoluteFilePath();
    platform::setFileDialogHandler([path](platform::FileDialogKind, QWidget *, const QString &) { return path; });

    TMainForm frame;
    MainForm = &frame;
    frame.show();
    if (openAtStart)
        QTimer::singleShot(0, &frame, [&frame] { frame.FileOpenItem->trigger(); });
    return QApplication::exec();
}
