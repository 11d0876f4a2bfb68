// TMDIWallpaper: paints a bitmap, tiled, centred or at the top-left corner, as the
// background of an MDI frame's client area.
#pragma once

#include "platform/Exception.h"
#include "platform/WindowProc.h"

#include <QImage>
#include <QObject>
#include <QPointer>

enum TWallpaperMode : unsigned char { wpTile = 0, wpCenter = 1, wpTopLeft = 2 };

class EMDIWallpaper : public Exception
{
public:
    using Exception::Exception;
};

class TMDIWallpaper : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMDIWallpaper)

public:
    // Throws EMDIWallpaper, touching nothing, unless the owner is a form that is an MDI
    // frame and owns no wallpaper yet.
    explicit TMDIWallpaper(QObject *owner);
    ~TMDIWallpaper() override;

    const QImage &Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage &value);
    TWallpaperMode Mode() const { return FMode; }
    void SetMode(TWallpaperMode value);

    qintptr WallpaperWndProc(platform::TMessage &Message);

    // Takes the procedure out again. Throws "Internal Error in TMDIWallpaper.Destroy" when
    // another party stands in front of it (the previous procedure is put back all the same).
    void Destroy();

    // The client window: the viewport of the owner's MDI area.
    QWidget *ClientWindow() const { return m_client; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QObject *checkedOwner(QObject *owner);
    void InstallWndProc();
    void PaintWallpaper(QPainter &dc);
    void RedrawWallpaper();
    QColor formColor() const;

    platform::WndProc FWndProcInstance;
    platform::WndProc FOldWndProc;
    QImage FBitmap;
    TWallpaperMode FMode = wpTile;

    QPointer<QWidget> m_client;
    QPointer<platform::WindowProcChain> m_chain;
    bool m_destroyed = false;
};
