// TMDIWallpaper: stands in front of the MDI client's painting and answers its erase
// requests with the bitmap; everything else goes on to the painting that was there before.
#include "components/MDIWallp.h"

#include "platform/ErrorReport.h"

#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>

namespace {

// A form is a top-level window or a document window inside an MDI area.
bool isForm(const QWidget *widget)
{
    return widget && (widget->isWindow() || qobject_cast<const QMdiSubWindow *>(widget));
}

// Null for a document window, and for a main window whose central widget is not an MDI area.
QMdiArea *mdiAreaOf(QWidget *form)
{
    auto *frame = qobject_cast<QMainWindow *>(form);
    return frame ? qobject_cast<QMdiArea *>(frame->centralWidget()) : nullptr;
}

// Fills (left, top, right, bottom), right and bottom edges excluded; an empty one is nothing.
void fillRect(QPainter &dc, int left, int top, int right, int bottom, const QColor &color)
{
    if (right > left && bottom > top)
        dc.fillRect(QRect(left, top, right - left, bottom - top), color);
}

} // namespace

// Runs inside the base class initializer, so a throw comes before the wallpaper is parented to the
// owner. A null owner fails the first test.
QObject *TMDIWallpaper::checkedOwner(QObject *owner)
{
    auto *form = qobject_cast<QWidget *>(owner);
    if (!isForm(form))
        throw EMDIWallpaper(tr("not (TMDIWallpaper.Owner is TForm)!"));
    if (!mdiAreaOf(form))
        throw EMDIWallpaper(tr("This is no MDI frame window!"));
    for (QObject *component : form->children()) {
        if (qobject_cast<TMDIWallpaper *>(component))
            throw EMDIWallpaper(tr("Only one instance of TMDIWallpaper allowed"));
    }
    return owner;
}

TMDIWallpaper::TMDIWallpaper(QObject *owner) : QObject(checkedOwner(owner))
{
    setObjectName(QStringLiteral("MDIWallpaper"));
    QMdiArea *area = mdiAreaOf(static_cast<QWidget *>(owner));
    m_client = area->viewport();
    InstallWndProc();
    // A resize repaints the whole client area, so that a centred picture stays centred.
    m_client->installEventFilter(this);
}

bool TMDIWallpaper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client && event->type() == QEvent::Resize)
        m_client->update();
    return QObject::eventFilter(watched, event);
}

// SetWindowLong gives back the procedure that was in front until now; it is kept to forward
// messages to and for Destroy to put back.
void TMDIWallpaper::InstallWndProc()
{
    m_chain = platform::WindowProcChain::of(m_client);
    FWndProcInstance =
        platform::MakeObjectInstance([this](platform::TMessage &message) { return WallpaperWndProc(message); });
    FOldWndProc = m_chain->SetWindowLong(FWndProcInstance);
}

TMDIWallpaper::~TMDIWallpaper()
{
    // Destroy can throw, and an exception leaving a destructor would end the program, hence
    // guarded.
    if (!m_destroyed)
        platform::guarded([this] { Destroy(); });
}

void TMDIWallpaper::Destroy()
{
    if (m_destroyed)
        return;
    // Set before anything can throw, so that the destructor does not repeat a Destroy that failed.
    m_destroyed = true;
    if (m_client)
        m_client->removeEventFilter(this);
    if (m_chain) {
        const platform::WndProc r = m_chain->SetWindowLong(FOldWndProc);
        if (m_client)
            m_client->update();
        if (r != FWndProcInstance)
            throw Exception(tr("Internal Error in TMDIWallpaper.Destroy"));
    }
    FWndProcInstance.reset();
    FBitmap = QImage();
}

qintptr TMDIWallpaper::WallpaperWndProc(platform::TMessage &Message)
{
    // An empty bitmap leaves the erasing to the former procedure, and the size test also keeps
    // PaintWallpaper from dividing by zero when tiling.
    if (Message.Msg == platform::WM_ERASEBKGND && FBitmap.width() > 0 && FBitmap.height() > 0 && Message.WParam) {
        PaintWallpaper(*Message.WParam);
        Message.Result = 1;
    } else {
        Message.Result = m_chain ? m_chain->CallWindowProc(FOldWndProc, Message) : 0;
    }
    return Message.Result;
}

QColor TMDIWallpaper::formColor() const
{
    auto *area = m_client ? qobject_cast<QMdiArea *>(m_client->parentWidget()) : nullptr;
    return area ? area->background().color() : QColor(Qt::white);
}

void TMDIWallpaper::PaintWallpaper(QPainter &dc)
{
    const int W = m_client->width();
    const int H = m_client->height();
    const int BW = FBitmap.width();
    const int BH = FBitmap.height();
    const QColor color = formColor();
    switch (FMode) {
    case wpTile:
        // Rounds up to cover the edge: W = 100 and BW = 30 give 99 / 30 = 3, so columns 0 to 3
        // start at 0, 30, 60 and 90, the last one cut off. W = 90 gives exactly three.
        for (int c = 0; c <= (W - 1) / BW; ++c) {
            for (int r = 0; r <= (H - 1) / BH; ++r)
                dc.drawImage(c * BW, r * BH, FBitmap);
        }
        break;
    case wpCenter: {
        // W = 101 and BW = 50 give X = 25, with 26 pixels left on the right. A bitmap wider than
        // the client gives a negative X, such as (100 - 130) / 2 = -15, which crops both sides;
        // fillRect then skips the side strips.
        const int X = (W - BW) / 2; // integer division truncates toward zero
        const int Y = (H - BH) / 2;
        // The strips above and below span the full width, those beside the picture only its
        // height, so together they surround it without overlapping.
        fillRect(dc, 0, 0, W, Y, color);
        fillRect(dc, 0, Y, X, Y + BH, color);
        fillRect(dc, X + BW, Y, W, Y + BH, color);
        fillRect(dc, 0, Y + BH, W, H, color);
        dc.drawImage(X, Y, FBitmap);
        break;
    }
    case wpTopLeft:
        fillRect(dc, BW, 0, W, BH, color);
        fillRect(dc, 0, BH, W, H, color);
        dc.drawImage(0, 0, FBitmap);
        break;
    }
}

void TMDIWallpaper::RedrawWallpaper()
{
    // A hidden client needs nothing here, as it is painted when it is shown.
    if (m_client && m_client->isVisible())
        m_client->repaint();
}

// A null image turns the wallpaper off: the repaint then goes to the former procedure.
void TMDIWallpaper::SetBitmap(const QImage &value)
{
    FBitmap = value;
    RedrawWallpaper();
}

void TMDIWallpaper::SetMode(TWallpaperMode value)
{
    if (value == FMode)
        return;
    FMode = value;
    RedrawWallpaper();
}
