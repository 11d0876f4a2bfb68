// The one-text status line.
#include "platform/SimpleStatusBar.h"

#include <QLabel>

namespace platform {

SimpleStatusBar::SimpleStatusBar(QWidget *parent) : QStatusBar(parent), m_label(new QLabel(this))
{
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
    m_label->setText(text);
    // A screen reader reads the line's text as its description and hears of every change.
    setAccessibleDescription(text);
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
