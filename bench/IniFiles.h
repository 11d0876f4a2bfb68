// Generated INI files for the document benchmarks: a size and a number of sections, made the
// same way every time, so that runs and machines can be compared.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace bench {

// About `bytes` bytes of INI text with exactly `sections` headers "[...]" spread evenly,
// key lines of varying length between them and CR LF line ends. No key holds a bracket,
// so every "[" ... "]" pair is one header.
inline QByteArray makeIni(std::int64_t bytes, int sections)
{
    static const char *const words[] = {"alpha",   "Arial",         "C:\\WINDOWS\\SYSTEM", "enabled",
                                        "640,480", "value",         "MS Sans Serif",       "1",
                                        "0",       "%windir%\\temp"};
    constexpr int wordCount = int(sizeof words / sizeof *words);
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };

    QByteArray out;
    out.reserve(bytes + 256);
    for (int s = 0; s < sections; ++s) {
        out += '[';
        out += words[next() % wordCount];
        out += ' ';
        out += QByteArray::number(s);
        out += "]\r\n";
        const std::int64_t end = bytes * (s + 1) / sections;
        for (int k = 0; out.size() < end; ++k) {
            out += "Key";
            out += QByteArray::number(k);
            out += '=';
            out += words[next() % wordCount];
            out += ' ';
            out += QByteArray::number(next());
            out += "\r\n";
        }
    }
    return out;
}

struct IniCase
{
    QString name;
    std::int64_t bytes;
    int sections;
};

// The sizes the benchmarks compare: growing files of ordinary INI shape, and one file with
// very many short sections next to one of the same size with few.
inline std::vector<IniCase> standardCases()
{
    return {
        {QStringLiteral("1mb-2009.ini"), 1000000, 2009},     {QStringLiteral("10mb-19658.ini"), 10000000, 19658},
        {QStringLiteral("50mb-98116.ini"), 50000000, 98116}, {QStringLiteral("8mb-100000.ini"), 8000000, 100000},
        {QStringLiteral("8mb-2000.ini"), 8000000, 2000},
    };
}

// Writes makeIni(bytes, sections) to path; false when it cannot.
inline bool writeIni(const QString &path, std::int64_t bytes, int sections)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(makeIni(bytes, sections)) >= 0;
}

} // namespace bench
