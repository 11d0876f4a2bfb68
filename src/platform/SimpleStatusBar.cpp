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
    setFontColor(m_fontColor);
}

QString SimpleStatusBar::SimpleText() const
{
    return m_label->text();
}

void SimpleStatusBar::setSimpleText(const QString &text)
{
    m_label->setText(text);
}

void SimpleStatusBar::setFontColor(TColor color)
{
    m_fontColor = color;
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, toQColor(color));
    m_label->setPalette(palette);
}

} // namespace platform
