// TAboutBox: the about dialog that TKolvaneAboutBox fills and shows.
#pragma once

#include "components/KolvaneAbout.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QWindow>

class QFrame;
class QLabel;
class QPushButton;

class TAboutBox : public QDialog, public AboutBoxDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAboutBox)

public:
    explicit TAboutBox(QWidget *owner = nullptr);

    QFrame *Panel1;
    QLabel *ProgramIcon;
    QLabel *ProductName;
    QLabel *Version;
    QLabel *Copyright;
    QLabel *Comment;
    QPushButton *OKButton;

    QDialog &dialog() override { return *this; }
    QLabel &productNameLine() override { return *ProductName; }
    QLabel &versionLine() override { return *Version; }
    QLabel &copyrightLine() override { return *Copyright; }
    QLabel &commentLine() override { return *Comment; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Draws the logo stretched into the image's place for the screen's pixel ratio.
    void showLogo();

    QImage m_logo;
    QPointer<QWindow> m_watchedWindow; // whose screen changes redraw the logo
};

// The about box's dialog factory: a new TAboutBox for each showing.
std::unique_ptr<AboutBoxDialog> makeAboutBox(QWidget *owner);
