// Real QFileDialogs for the file-dialog seam.
#include "platform/FileDialogs.h"

#include <QCoreApplication>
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
                                 ? QFileDialog::getOpenFileName(owner, title(), m_fileName, m_filter)
                                 : QFileDialog::getSaveFileName(owner, title(), m_fileName, m_filter);
        if (!name.isEmpty())
            chosen = name;
    }
    if (!chosen || chosen->isEmpty())
        return false;
    m_fileName = QFileInfo(*chosen).absoluteFilePath();
    return true;
}

QString FileDialog::title() const
{
    // The window system's own dialogs (GTK's) show no title unless given one; Qt's own dialog
    // shows these, in Qt's own words and translations.
    return m_kind == FileDialogKind::Open ? QCoreApplication::translate("QFileDialog", "Open")
                                          : QCoreApplication::translate("QFileDialog", "Save As");
}

} // namespace platform
