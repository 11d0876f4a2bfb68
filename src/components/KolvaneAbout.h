// TKolvaneAboutBox: holds the four texts of an about box and shows them in TAboutBox.
#pragma once

#include <QObject>
#include <QString>

class TAboutBox;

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

    // Shows the dialog modally; true exactly when the user closed it with OK. Any error on
    // the way gives false and is not reported. The dialog is gone again afterwards.
    bool Execute();

protected:
    // Fills the dialog's texts (an empty ProductName becomes the application's title).
    virtual void Fill(TAboutBox &dialog);
};
