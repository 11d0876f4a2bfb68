// A status line that shows one text in a font colour of its own.
#pragma once

#include "platform/Color.h"

#include <QStatusBar>

class QLabel;

namespace platform {

class SimpleStatusBar final : public QStatusBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SimpleStatusBar)

public:
    explicit SimpleStatusBar(QWidget *parent = nullptr);

    QString SimpleText() const;
    void setSimpleText(const QString &text);

    TColor fontColor() const { return m_fontColor; }
    void setFontColor(TColor color);

    QLabel *label() const { return m_label; }

private:
    QLabel *m_label;
    TColor m_fontColor = clBlack;
};

} // namespace platform
