// TKolvaneAboutBox: one dialog per showing, destroyed whatever happens.
#include "components/KolvaneAbout.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>

// Each Execute asks the factory for a fresh dialog, parented to the active window, lets Fill copy
// the four texts into it and runs it modally. Changes to the texts therefore show at the next
// Execute, and the unique_ptr destroys the dialog on every way out.
TKolvaneAboutBox::TKolvaneAboutBox(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("KolvaneAboutBox"));
}

void TKolvaneAboutBox::Fill(AboutBoxDialog &dialog)
{
    // The fallback is stored in the member, so later showings keep this name.
    if (ProductName.isEmpty())
        ProductName = QApplication::applicationDisplayName();
    dialog.productNameLine().setText(ProductName);
    dialog.versionLine().setText(tr(" Version ") + Version);
    dialog.copyrightLine().setText(Copyright);
    dialog.commentLine().setText(Comments);
    dialog.dialog().setWindowTitle(tr("About ") + ProductName);
}

bool TKolvaneAboutBox::Execute()
{
    bool ok = false;
    try {
        std::unique_ptr<AboutBoxDialog> dialog =
            m_dialogFactory ? m_dialogFactory(QApplication::activeWindow()) : nullptr;
        if (!dialog)
            return false;
        try {
            Fill(*dialog);
            ok = dialog->dialog().exec() == QDialog::Accepted;
        } catch (...) {
            ok = false;
        }
    } catch (...) {
        ok = false;
    }
    return ok;
}
