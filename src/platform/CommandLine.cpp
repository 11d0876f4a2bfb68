// Reading the command line from its bytes.
#include "platform/CommandLine.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// The options QGuiApplication and QApplication take out of the command line themselves: those
// that take the next argument as their value, and those that stand alone.
const char *const qtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger", "qwindowgeometry",
    "geometry", "qwindowicon",        "qwindowtitle",  "title",  "session",       "display",
    "style",    "stylesheet",         "name"};
const char *const qtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The option's name without its leading dashes and any "=value"; whether a value came with it.
QByteArray optionName(const QByteArray &argument, bool *hasValue)
{
    const QByteArray bare = argument.mid(argument.startsWith("--") ? 2 : 1);
    const qsizetype equals = bare.indexOf('=');
    *hasValue = equals >= 0;
    return equals >= 0 ? bare.left(equals) : bare;
}

template <std::size_t N>
bool among(const QByteArray &name, const char *const (&names)[N])
{
    for (const char *candidate : names) {
        if (name == candidate)
            return true;
    }
    return false;
}

QByteArray currentFolder()
{
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return QFile::encodeName(QDir::currentPath());
        buffer.resize(buffer.size() * 2);
    }
    return QByteArray(buffer.data());
}

} // namespace

QByteArray absoluteNativePath(const QByteArray &path)
{
    if (path.startsWith('/'))
        return path;
    QByteArray folder = currentFolder();
    if (!folder.endsWith('/'))
        folder.append('/');
    return folder + path;
}

QList<QByteArray> commandLineArguments(int argc, const char *const *argv)
{
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    return arguments;
}

CommandLine parseCommandLine(const QList<QByteArray> &arguments)
{
    CommandLine result;
    auto decide = [&result](CommandLine::Request request) {
        if (result.request == CommandLine::Request::Run)
            result.request = request;
    };
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray &argument = arguments.at(i);
        if (optionsEnded || !argument.startsWith('-') || argument == "-") {
            result.files.append(FilePath::fromNative(absoluteNativePath(argument)));
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        bool hasValue = false;
        const QByteArray name = optionName(argument, &hasValue);
        if (!hasValue && (name == "help" || argument == "-h")) {
            decide(CommandLine::Request::Help);
        } else if (!hasValue && (name == "version" || argument == "-v")) {
            decide(CommandLine::Request::Version);
        } else if (among(name, qtOptionsWithValue)) {
            if (!hasValue)
                ++i; // its value is the next argument
        } else if (!hasValue && among(name, qtFlags)) {
            // Qt's own; nothing to do here.
        } else if (result.request == CommandLine::Request::Run) {
            result.request = CommandLine::Request::UnknownOption;
            result.unknownOption = displayPath(argument);
        }
    }
    return result;
}

} // namespace platform
