// Paths as the file system holds them (bytes) and as the user reads them.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The separator the walk and the paths use.
constexpr char pathSeparator = '/';

// Decodes a native path for display; bytes that are not valid UTF-8 show as \xNN.
QString displayPath(const QByteArray &nativePath);

// The native bytes of a path typed or chosen by the user.
QByteArray nativePath(const QString &path);

// A shown path together with the bytes that name the file.
struct FilePath
{
    QString display;
    QByteArray native;

    static FilePath fromNative(const QByteArray &native) { return {displayPath(native), native}; }
    static FilePath fromDisplay(const QString &path) { return {path, nativePath(path)}; }
};

} // namespace platform
