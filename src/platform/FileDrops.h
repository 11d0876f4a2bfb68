// Files dropped from a file manager: the local files a drag's URL list names.
#pragma once

#include "platform/NativePath.h"

#include <QList>

class QMimeData;

namespace platform {

// The local files that the data's URL list (text/uri-list) names, in its order, each with the
// bytes its URL spells out. URLs of anything but a local file are left out.
QList<FilePath> droppedFiles(const QMimeData *data);

// Whether the data names at least one local file.
bool carriesFiles(const QMimeData *data);

} // namespace platform
