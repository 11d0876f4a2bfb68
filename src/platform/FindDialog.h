// TFindDialog: a non-modal find dialog with one search box and Find Next.
#pragma once

#include "platform/Application.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace platform {

class TFindDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFindDialog)

public:
    explicit TFindDialog(QWidget *owner);

    // The search box's text (at most 255 characters). Set while the dialog is closed, it is
    // what the box shows when the dialog next opens; an open dialog keeps what it shows.
    QString FindText() const;
    void setFindText(const QString &text);

    // Opens the dialog without waiting, or brings it to the front when it is open already.
    void Execute();

    // Raised each time the user presses Find Next; the dialog stays open.
    TNotifyEvent OnFind;

    QLineEdit *searchBox() const { return m_box; }
    QPushButton *findNextButton() const { return m_findNext; }

    // What Find Next does: raises OnFind while the search box holds text.
    void findNext();

private:
    QLineEdit *m_box;
    QPushButton *m_findNext;
    QString m_pendingText;
};

} // namespace platform
