// The open and save dialogs, behind a seam that tests answer.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace platform {

enum class FileDialogKind { Open, Save };

// Answers a file dialog: the chosen full path, or nothing when cancelled.
using FileDialogHandler =
    std::function<std::optional<QString>(FileDialogKind kind, QWidget *owner, const QString &lastFileName)>;

// Installs a handler; an empty one puts the real dialogs back.
void setFileDialogHandler(FileDialogHandler handler);

// A modal file dialog that keeps the last file name chosen in it for its next showing.
class FileDialog
{
public:
    FileDialog(FileDialogKind kind, QString filter) : m_kind(kind), m_filter(std::move(filter)) {}

    bool Execute(QWidget *owner);
    QString FileName() const { return m_fileName; }
    // The dialog's window title: the platform's "Open" or "Save As".
    QString title() const;

private:
    FileDialogKind m_kind;
    QString m_filter;
    QString m_fileName;
};

} // namespace platform
