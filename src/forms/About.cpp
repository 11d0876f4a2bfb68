// TAboutBox: a fixed dialog, centred on the screen, with the logo and four lines of text.
#include "forms/About.h"

#include "platform/Color.h"
#include "platform/Handlers.h"
#include "platform/Resources.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace {

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): one row of a table of labels.
QLabel *label(QWidget *parent, const char *name, const QRect &bounds, const QString &caption, int pixelSize,
              TColor colour, bool bold, bool italic = false)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(bounds);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Captions are shown literally, so angle brackets or tags in a text set later don't turn into
    // formatting.
    l->setTextFormat(Qt::PlainText);
    QFont font(QStringLiteral("Arial"));
    // Sized in pixels, like the fixed bounds, so the text keeps its proportion to its row.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, platform::toQColor(colour));
    l->setPalette(palette);
    return l;
}

} // namespace

TAboutBox::TAboutBox(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About"));
    // This replaces the whole set of window flags, leaving a title and a close box but no minimise
    // or maximise button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(361, 185);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 361, 148);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(1);
    // A plain child widget doesn't paint its own background by default; without this the white set
    // below could go unpainted.
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(17, 3, 327, 57);
    // The full image must be loaded before the first showLogo(), which reads it.
    m_logo = platform::loadBitmap(QStringLiteral("KOLVANELOGO"));
    showLogo();

    ProductName = label(Panel1, "ProductName", QRect(23, 65, 315, 22), tr("Product Name"), 19, clNavy, true);
    Version = label(Panel1, "Version", QRect(10, 91, 338, 15), tr("Version"), 12, clNavy, true);
    Copyright = label(Panel1, "Copyright", QRect(16, 108, 332, 15), tr("Copyright"), 12, clBlack, true);
    Comment = label(Panel1, "Comment", QRect(14, 127, 335, 14), tr("Comment"), 11, clBlack, false, true);
    Comment->setWordWrap(true);

    OKButton = new QPushButton(tr("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(7, 156, 349, 25);
    // Enter presses this button even when the focus is elsewhere in the dialog.
    OKButton->setDefault(true);
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(15);
    bold.setBold(true);
    OKButton->setFont(bold);
    platform::bind(OKButton, &QPushButton::clicked, this, [this] { accept(); });
}

std::unique_ptr<AboutBoxDialog> makeAboutBox(QWidget *owner)
{
    return std::make_unique<TAboutBox>(owner);
}

void TAboutBox::showLogo()
{
    // Scaling starts from m_logo, not from the pixmap on show, so repeated redraws don't add up
    // their losses.
    ProgramIcon->setPixmap(platform::stretchedPixmap(m_logo, ProgramIcon->size(), devicePixelRatioF()));
}

void TAboutBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The screen is known now, and it may change while the box is open.
    showLogo();
    // The native window doesn't exist in the constructor, so its signal is connected here.
    // Comparing with m_watchedWindow keeps repeated showings from connecting the same window
    // twice; a replaced window is connected afresh.
    if (QWindow *window = windowHandle(); window && window != m_watchedWindow) {
        m_watchedWindow = window;
        platform::bind(window, &QWindow::screenChanged, this, [this] { showLogo(); });
    }
    // Half the dialog's size is taken from the middle of the free area: with 1920 by 1040 free at
    // the origin, (959, 519) less (180, 92) puts it at (779, 427). Without a screen the position
    // is left alone.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
