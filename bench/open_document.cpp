// The program as it starts, with one difference for timing it next to other editors (see
// peer_compare.sh): once its frame is up it opens the file given through File > Open, the
// open dialog answered with that file. The program itself takes no arguments.
//   quenvar_open_document FILE
#include "forms/Main.h"
#include "platform/Application.h"
#include "platform/FileDialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    platform::initializeApplication();
    QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    platform::setFileDialogHandler([path](platform::FileDialogKind, QWidget *, const QString &) { return path; });

    TMainForm frame;
    MainForm = &frame;
    frame.show();
    QTimer::singleShot(0, &frame, [&frame] { frame.FileOpenItem->trigger(); });
    return QApplication::exec();
}
