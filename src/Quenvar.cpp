// Quenvar's entry point: the command line, the application object in the user's language, the
// main frame and the message loop.
#include "forms/Main.h"
#include "platform/Application.h"
#include "platform/CommandLine.h"
#include "platform/Translations.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// The user's language for everything the program says, before it says anything.
void installTranslations()
{
    platform::installTranslations(QLocale().uiLanguages(), QStringLiteral("quenvar"),
                                  platform::programTranslationFolders());
}

// Answers --help, --version or an unknown option; the status to end with.
int answer(int argc, char *argv[], const platform::CommandLine &commandLine)
{
    // The core application alone needs no display; translations can be loaded into it.
    QCoreApplication core(argc, argv);
    installTranslations();
    const QString program = argc > 0 ? QFileInfo(QFile::decodeName(argv[0])).fileName() : QStringLiteral("quenvar");
    switch (commandLine.request) {
    case platform::CommandLine::Request::Help:
        print(stdout, QCoreApplication::translate(
                          "Quenvar", "Usage: %1 [OPTION]... [FILE]...\n"
                                     "Finds the INI files on a volume and edits them, each in a window of its own.\n"
                                     "Each FILE opens in a document window, as File > Open opens it.\n"
                                     "\n"
                                     "  -h, --help     show this help and exit\n"
                                     "  -v, --version  show the version and exit\n"
                                     "\n"
                                     "Qt's own options, such as -platform NAME or -style NAME, are taken as well.\n")
                          .arg(program));
        return 0;
    case platform::CommandLine::Request::Version:
        print(stdout, QCoreApplication::translate("Quenvar", "Quenvar %1\n").arg(QStringLiteral(QUENVAR_VERSION)));
        return 0;
    case platform::CommandLine::Request::UnknownOption:
        print(stderr,
              QCoreApplication::translate("Quenvar", "%1: unknown option '%2'\nTry '%1 --help' for more information.\n")
                  .arg(program, commandLine.unknownOption));
        return 2;
    case platform::CommandLine::Request::Run:
        break;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The command line is read before anything needs a display: help, the version and a
    // wrong option are answered without one.
    const platform::CommandLine commandLine = platform::parseCommandLine(platform::commandLineArguments(argc, argv));
    if (commandLine.request != platform::CommandLine::Request::Run)
        return answer(argc, argv, commandLine);

    QApplication application(argc, argv);
    installTranslations();
    platform::initializeApplication();

    TMainForm frame;
    MainForm = &frame;
    frame.show();
    // The files named open once the loop runs, with the frame on screen, each as File > Open
    // opens it and reports its errors.
    QMetaObject::invokeMethod(
        &frame, [&frame, files = commandLine.files] { frame.OpenFiles(files); }, Qt::QueuedConnection);
    return QApplication::exec();
}
