// TKolvaneAboutBox: holds the four texts of an about box and shows them in a dialog that its
// owner's factory makes.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QLabel;
class QWidget;

// What the about box fills and shows: a modal dialog with its four lines of text. The dialog
// itself lives above the components (TAboutBox), so the component knows it only by this.
class AboutBoxDialog
{
public:
    AboutBoxDialog() = default;
    virtual ~AboutBoxDialog() = default;
    AboutBoxDialog(const AboutBoxDialog &) = delete;
    AboutBoxDialog &operator=(const AboutBoxDialog &) = delete;

    virtual QDialog &dialog() = 0;
    virtual QLabel &productNameLine() = 0;
    virtual QLabel &versionLine() = 0;
    virtual QLabel &copyrightLine() = 0;
    virtual QLabel &commentLine() = 0;
};

// Makes a new dialog owned by the given window (none: a window of its own).
using AboutBoxDialogFactory = std::function<std::unique_ptr<AboutBoxDialog>(QWidget *owner)>;

class TKolvaneAboutBox : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TKolvaneAboutBox)

public:
    explicit TKolvaneAboutBox(QObject *owner);

    QString ProductName;
    QString Version;
    QString Copyright;
    QString Comments;

    // Where each Execute gets its dialog from; without one, Execute shows nothing and gives false.
    void setDialogFactory(AboutBoxDialogFactory factory) { m_dialogFactory = std::move(factory); }

    // Shows the dialog modally; true exactly when the user closed it with OK. Any error on
    // the way gives false and is not reported. The dialog is gone again afterwards.
    bool Execute();

protected:
    // Fills the dialog's texts (an empty ProductName becomes the application's title).
    virtual void Fill(AboutBoxDialog &dialog);

private:
    AboutBoxDialogFactory m_dialogFactory;
};
