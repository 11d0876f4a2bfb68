// TAboutBox: the about dialog that TKolvaneAboutBox fills and shows.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QWindow>

class QFrame;
class QLabel;
class QPushButton;

class TAboutBox : public QDialog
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

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Draws the logo stretched into the image's place for the screen's pixel ratio.
    void showLogo();

    QImage m_logo;
    QPointer<QWindow> m_watchedWindow; // whose screen changes redraw the logo
};
