// TKolvaneAboutBox: one dialog per showing, destroyed whatever happens.
#include "components/KolvaneAbout.h"

#include "forms/About.h"

#include <QApplication>
#include <QLabel>
#include <memory>

TKolvaneAboutBox::TKolvaneAboutBox(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("KolvaneAboutBox"));
}

void TKolvaneAboutBox::Fill(TAboutBox &dialog)
{
    if (ProductName.isEmpty())
        ProductName = QApplication::applicationDisplayName();
    dialog.ProductName->setText(ProductName);
    dialog.Version->setText(QStringLiteral(" Version ") + Version);
    dialog.Copyright->setText(Copyright);
    dialog.Comment->setText(Comments);
    dialog.setWindowTitle(QStringLiteral("About ") + ProductName);
}

bool TKolvaneAboutBox::Execute()
{
    bool ok = false;
    try {
        auto dialog = std::make_unique<TAboutBox>(QApplication::activeWindow());
        try {
            Fill(*dialog);
            ok = dialog->exec() == QDialog::Accepted;
        } catch (...) {
            ok = false;
        }
    } catch (...) {
        ok = false;
    }
    return ok;
}
