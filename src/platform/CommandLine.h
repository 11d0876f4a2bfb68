// The program's command line, read from the bytes it was given, before anything needs a display.
#pragma once

#include "platform/NativePath.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// What the command line asks for.
struct CommandLine
{
    enum class Request { Run, Help, Version, UnknownOption };

    Request request = Request::Run;
    // The files to open, in the order given, each made absolute against the current folder
    // with its bytes as given, so that a name that is not valid UTF-8 still names its file.
    QList<FilePath> files;
    // The option that was not understood, as given (for UnknownOption).
    QString unknownOption;
};

// Reads the arguments after the program's name. "--help"/"-h" and "--version"/"-v" are
// answered; the options Qt's GUI takes for itself ("-platform NAME", "-style NAME", "-reverse"
// and the like) are left to it; "--" ends the options; any other argument that begins with "-"
// is unknown; every other argument is a file. The first of help, version or an unknown option
// decides the request.
CommandLine parseCommandLine(const QList<QByteArray> &arguments);

// argv[1] to argv[argc - 1].
QList<QByteArray> commandLineArguments(int argc, const char *const *argv);

// The path's bytes made absolute against the current folder ("-" and "." segments kept as given).
QByteArray absoluteNativePath(const QByteArray &path);

} // namespace platform
