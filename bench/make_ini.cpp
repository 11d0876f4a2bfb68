// Writes the generated INI files of the document benchmarks.
//   quenvar_make_ini DIR                    the standard set (see IniFiles.h) into DIR
//   quenvar_make_ini FILE BYTES SECTIONS    one file
#include "IniFiles.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2) {
        const QString dir = QString::fromLocal8Bit(argv[1]);
        QDir().mkpath(dir);
        for (const bench::IniCase &c : bench::standardCases()) {
            if (!write(QDir(dir).filePath(c.name), bench::makeIni(c.bytes, c.sections)))
                return 1;
        }
        return 0;
    }
    if (argc == 4)
        return write(QString::fromLocal8Bit(argv[1]), bench::makeIni(std::atoll(argv[2]), std::atoi(argv[3]))) ? 0 : 1;
    std::fprintf(stderr, "usage: %s DIR | %s FILE BYTES SECTIONS\n", argv[0], argv[0]);
    return 2;
}
