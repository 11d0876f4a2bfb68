// TQoruAdvLed: the picture is recoloured by two colour-keyed copies, silver to the state's
// colour and olive to the background, and every change is drawn at once.
#include "components/QoruAdvLed.h"

#include "platform/ErrorReport.h"
#include "platform/Handlers.h"
#include "platform/Resources.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

const char *const baseNames[] = {"QORUDMDLED",      "QORULPSLEDHRZ",  "QORULPSLEDVRT",   "QORUMONLEDLEFT",
                                 "QORUMONLEDRIGHT", "QORUPRLLEDBCK",  "QORUPRLLEDFWT",   "QORUPNTLED",
                                 "QORURNDLED",      "QORURCTLEDHRZ",  "QORURCTLEDVRT",   "QORUSQRLED",
                                 "QORUTRILEDDWN",   "QORUTRILEDLEFT", "QORUTRILEDRIGHT", "QORUTRILEDUP"};

// A screen reader sees the LED as a check box that the user cannot change, checked while
// lit: a role whose state AT-SPI hands on and readers speak ("checked", "not checked").
// (Qt's indicator role reaches AT-SPI as an unknown role, without a state.)
class LedAccessible final : public QAccessibleWidget
{
public:
    explicit LedAccessible(TQoruAdvLed *led) : QAccessibleWidget(led, QAccessible::CheckBox) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = static_cast<const TQoruAdvLed *>(widget())->LedOn();
        s.readOnly = true;
        return s;
    }
};

QAccessibleInterface *ledAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("TQoruAdvLed") && object && object->isWidgetType())
        return new LedAccessible(static_cast<TQoruAdvLed *>(object));
    return nullptr;
}

// Tells a screen reader that the LED went on or off.
void announceLedState(TQoruAdvLed *led)
{
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(led, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace

TQoruAdvLed::TQoruAdvLed(QWidget *owner) : QWidget(owner)
{
    static const bool accessible = (QAccessible::installFactory(ledAccessible), true);
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("QoruAdvLed"));
    setGeometry(0, 0, 13, 13);
    setAttribute(Qt::WA_OpaquePaintEvent);
    FShapeBitmap = QImage(13, 13, QImage::Format_RGB32);
    FWorkBitmap = QImage(FShapeBitmap.size(), QImage::Format_RGB32);
    LoadLedBitmap();
}

QColor TQoruAdvLed::Color() const
{
    const QWidget *parent = parentWidget();
    return parent ? parent->palette().color(parent->backgroundRole()) : palette().color(QPalette::Window);
}

QString TQoruAdvLed::BitmapName() const
{
    QString name = QString::fromLatin1(baseNames[FLedType]);
    if (FBorderStyle == brRaised)
        name += QLatin1String("3DUP");
    else if (FBorderStyle == brLowered)
        name += QLatin1String("3DDWN");
    if (!FCtl3D)
        name += QLatin1String("FLAT");
    return name;
}

void TQoruAdvLed::LoadLedBitmap()
{
    const QImage loaded = platform::loadBitmap(BitmapName());
    if (!loaded.isNull())
        FShapeBitmap = loaded.convertToFormat(QImage::Format_RGB32);
    repaintNow();
}

void TQoruAdvLed::repaintNow()
{
    // Drawn now, not at the next paint cycle: the frame lights the LED and then works on.
    if (isVisible())
        repaint();
}

QImage TQoruAdvLed::renderImage() const
{
    const QRgb state = platform::toQColor(FLedOn ? FColorOn : FColorOff).rgb();
    QImage work = platform::replaceColor(FShapeBitmap, platform::toQColor(clSilver).rgb(), state);
    QImage picture(size(), QImage::Format_RGB32);
    picture.fill(Color());
    QPainter painter(&picture);
    painter.drawImage(0, 0, platform::replaceColor(work, platform::toQColor(clOlive).rgb(), Color().rgb()));
    return picture;
}

void TQoruAdvLed::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, renderImage());
}

void TQoruAdvLed::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The parent's colour changed: the surroundings follow it.
    if (event->type() == QEvent::PaletteChange)
        repaintNow();
}

void TQoruAdvLed::setBorderStyle(TBorder value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    if (value != brDefault)
        FCtl3D = true;
    LoadLedBitmap();
}

void TQoruAdvLed::setCtl3D(bool value)
{
    if (value == FCtl3D)
        return;
    FCtl3D = value;
    if (!value)
        FBorderStyle = brDefault;
    LoadLedBitmap();
}

void TQoruAdvLed::setLedType(TLedType value)
{
    if (value == FLedType)
        return;
    FLedType = value;
    LoadLedBitmap();
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): called only by the two setters.
void TQoruAdvLed::SetColor(int index, TColor value)
{
    TColor &member = index == 0 ? FColorOff : FColorOn;
    if (member != value)
        member = value;
    repaintNow();
}

void TQoruAdvLed::setLedOn(bool value)
{
    if (value == FLedOn)
        return;
    FLedOn = value;
    ++FNumSwitch;
    platform::raise(OnLedStateChanged, this, FLedOn, FNumSwitch);
    announceLedState(this);
    repaintNow();
}

void TQoruAdvLed::Loaded()
{
    resize(13, 13);
}

void TQoruAdvLed::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    platform::raise(OnMouseDown, this, event->button(), event->modifiers(), p.x(), p.y());
}

void TQoruAdvLed::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    platform::raise(OnMouseUp, this, event->button(), event->modifiers(), p.x(), p.y());
    if (event->button() == Qt::LeftButton && rect().contains(p))
        platform::raise(OnClick, this);
}
