// The one-text status line.
#include "platform/SimpleStatusBar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace platform {
namespace {

// The status line as a screen reader sees it: a status bar whose name carries its text, so
// that the reader, which hears names but no status bar's value on Linux, hears the text and
// each change of it. A name given with setAccessibleName stands instead.
class StatusBarAccessible final : public QAccessibleWidget
{
public:
    explicit StatusBarAccessible(SimpleStatusBar *bar) : QAccessibleWidget(bar, QAccessible::StatusBar) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return bar()->SimpleText();
        if (t == QAccessible::Name && bar()->accessibleName().isEmpty())
            return bar()->spokenName();
        return QAccessibleWidget::text(t);
    }

private:
    SimpleStatusBar *bar() const { return static_cast<SimpleStatusBar *>(widget()); }
};

QAccessibleInterface *statusBarAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("platform::SimpleStatusBar") && object && object->isWidgetType())
        return new StatusBarAccessible(static_cast<SimpleStatusBar *>(object));
    return nullptr;
}

} // namespace

SimpleStatusBar::SimpleStatusBar(QWidget *parent) : QStatusBar(parent), m_label(new QLabel(this))
{
    static const bool accessible = (QAccessible::installFactory(statusBarAccessible), true);
    Q_UNUSED(accessible);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(m_label, 1);
    setFixedHeight(19);
    setSizeGripEnabled(false);
}

QString SimpleStatusBar::SimpleText() const
{
    return m_label->text();
}

void SimpleStatusBar::setSimpleText(const QString &text)
{
    if (text == m_label->text())
        return;
    m_label->setText(text);
    announceNameChange(this);
}

void SimpleStatusBar::setSpokenName(const QString &format)
{
    m_spokenName.setFormat(format);
    announceNameChange(this);
}

QString SimpleStatusBar::spokenName() const
{
    return m_spokenName.text(SimpleText());
}

void SimpleStatusBar::setFontColor(TColor color)
{
    m_fontColor = color;
    if (color == clWindowText) {
        // Palettes without roles of their own: both follow the desktop's again.
        m_label->setPalette(QPalette());
        setPalette(QPalette());
        setAutoFillBackground(false);
        return;
    }
    QPalette text = m_label->palette();
    text.setColor(QPalette::WindowText, toQColor(color));
    m_label->setPalette(text);
    QPalette face = palette();
    face.setColor(QPalette::Window, toQColor(clBtnFace));
    setPalette(face);
    setAutoFillBackground(true);
}

} // namespace platform
