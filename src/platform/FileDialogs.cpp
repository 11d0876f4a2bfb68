// Real QFileDialogs for the file-dialog seam.
#include "platform/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace platform {
namespace {
FileDialogHandler s_handler;
}

void setFileDialogHandler(FileDialogHandler handler)
{
    s_handler = std::move(handler);
}

bool FileDialog::Execute(QWidget *owner)
{
    std::optional<QString> chosen;
    if (s_handler) {
        chosen = s_handler(m_kind, owner, m_fileName);
    } else {
        const QString name = m_kind == FileDialogKind::Open
                                 ? QFileDialog::getOpenFileName(owner, QString(), m_fileName, m_filter)
                                 : QFileDialog::getSaveFileName(owner, QString(), m_fileName, m_filter);
        if (!name.isEmpty())
            chosen = name;
    }
    if (!chosen || chosen->isEmpty())
        return false;
    m_fileName = QFileInfo(*chosen).absoluteFilePath();
    return true;
}

} // namespace platform
