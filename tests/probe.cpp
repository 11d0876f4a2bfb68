// A small helper that the tests run in a child process, often as an unprivileged user,
// so that permission denials are real even when the tests themselves run as root.
//   probe save PATH   writes "probe\r\n" to PATH through the save routine
//   probe save-limited PATH BYTES LIMIT   saves BYTES bytes with the file size limited to
//                                         LIMIT bytes, so that the kernel kills it part-way
//   probe load PATH   loads PATH and prints its text, or the error and whether the file was there
//   probe scan DIR    walks DIR for "*.ini" and prints each directory entered and file found
#include "components/TreeScan.h"
#include "platform/Exception.h"
#include "platform/TextFile.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 3)
        return 2;
    try {
        if (std::strcmp(argv[1], "save") == 0) {
            platform::saveFileBytes(QByteArray(argv[2]), QByteArray("probe\r\n"));
            std::puts("saved");
        } else if (std::strcmp(argv[1], "save-limited") == 0 && argc == 5) {
            const rlimit noCore = {0, 0};
            const rlimit size = {rlim_t(std::atoll(argv[4])), rlim_t(std::atoll(argv[4]))};
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::setrlimit(RLIMIT_FSIZE, &size);
            platform::saveFileBytes(QByteArray(argv[2]), QByteArray(std::atoi(argv[3]), 'x'));
            std::puts("saved");
        } else if (std::strcmp(argv[1], "load") == 0) {
            std::puts(platform::loadTextFile(QByteArray(argv[2])).text.toUtf8().constData());
        } else if (std::strcmp(argv[1], "scan") == 0) {
            TTreeScanner scanner(nullptr);
            scanner.setFileMask(QStringLiteral("*.ini"));
            scanner.setInitialDirectory(QString::fromLocal8Bit(argv[2]));
            scanner.OnDirectoryFound = [&](QObject *) { std::printf("D %s\n", scanner.FileFoundNative().constData()); };
            scanner.OnFileFound = [&](QObject *) {
                std::printf("F %s %d\n", scanner.FileFoundNative().constData(), int(scanner.FileSize()));
            };
            scanner.Scan();
        } else {
            return 2;
        }
    } catch (const platform::FileLoadError &e) {
        std::printf("error: %s%s\n", e.message().toUtf8().constData(), e.fileExists() ? "" : " (nothing there)");
        return 1;
    } catch (const Exception &e) {
        std::printf("error: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
