// The file URLs of a drag, decoded to the bytes of their paths.
#include "platform/FileDrops.h"

#include <QMimeData>
#include <QUrl>

namespace platform {
namespace {

// A URL names a local file when its scheme is "file" and its host is this machine's.
bool isLocalFile(const QUrl &url)
{
    const QString host = url.host();
    return url.scheme() == QLatin1String("file") && !url.path().isEmpty() &&
           (host.isEmpty() || host == QLatin1String("localhost"));
}

} // namespace

QList<FilePath> droppedFiles(const QMimeData *data)
{
    QList<FilePath> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        if (!isLocalFile(url))
            continue;
        // The path's percent-encoded bytes, decoded as bytes: a name that is not valid UTF-8
        // keeps the bytes that name it.
        const QByteArray native = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        files.append(FilePath::fromNative(native));
    }
    return files;
}

bool carriesFiles(const QMimeData *data)
{
    return !droppedFiles(data).isEmpty();
}

} // namespace platform
