// The find dialog: only what the search looks at is offered.
#include "platform/FindDialog.h"

#include "platform/Handlers.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace platform {

// Collects a search text and passes each Find Next on to OnFind, doing no searching itself. The
// button and the shortcut both go through findNext. Text set by the program waits in m_pendingText
// until Execute opens the hidden dialog and copies it into the box.
TFindDialog::TFindDialog(QWidget *owner)
    : QDialog(owner), m_box(new QLineEdit(this)), m_findNext(new QPushButton(tr("&Find Next"), this))
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(tr("Find"));
    setModal(false);
    m_box->setMaxLength(255);
    auto *label = new QLabel(tr("Fi&nd what:"), this);
    label->setBuddy(m_box);
    auto *close = new QPushButton(tr("Close"), this);
    m_findNext->setDefault(true);
    m_findNext->setEnabled(false);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_box, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_findNext);
    buttons->addWidget(close);
    buttons->addStretch();
    layout->addLayout(buttons);

    bind(m_box, &QLineEdit::textChanged, this,
         [this](const QString &text) { m_findNext->setEnabled(!text.isEmpty()); });
    bind(m_findNext, &QPushButton::clicked, this, [this] { findNext(); });
    // Qualified because the plain name would find the local button variable instead.
    bind(close, &QPushButton::clicked, this, [this] { QDialog::close(); });
    // Find Next's usual key works in the dialog as in the document.
    auto *again = new QAction(this);
    again->setShortcut(QKeySequence::FindNext);
    addAction(again);
    bind(again, &QAction::triggered, this, [this] { findNext(); });
}

void TFindDialog::findNext()
{
    // An empty box disables the button but not the shortcut, which still arrives here.
    if (!m_box->text().isEmpty())
        platform::raise(OnFind, this);
}

QString TFindDialog::FindText() const
{
    return m_box->text();
}

void TFindDialog::setFindText(const QString &text)
{
    m_pendingText = text.left(255);
}

void TFindDialog::Execute()
{
    // Only a hidden dialog takes the pending text, so calling this while it is open keeps what the
    // user has typed.
    if (!isVisible()) {
        m_box->setText(m_pendingText);
        show();
    }
    raise();
    activateWindow();
    m_box->setFocus();
}

} // namespace platform
