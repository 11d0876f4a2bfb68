// A status line that shows one text. The text takes the desktop's text colour until it is
// given a font colour of its own; from then on the line stands on the face colour that such a
// colour was chosen against, so that the pair reads the same under any desktop palette.
#pragma once

#include "platform/Color.h"
#include "platform/SpokenName.h"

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
    // Every change of the text is announced to a screen reader as a change of the line's name.
    void setSimpleText(const QString &text);

    // The name a screen reader speaks for the line, the format's %1 standing for its text.
    void setSpokenName(const QString &format);
    QString spokenName() const;

    // clWindowText (the desktop's) until a colour of its own is set; setting clWindowText
    // gives the desktop's colours back.
    TColor fontColor() const { return m_fontColor; }
    void setFontColor(TColor color);

    QLabel *label() const { return m_label; }

private:
    QLabel *m_label;
    TColor m_fontColor = clWindowText;
    SpokenName m_spokenName;
};

} // namespace platform
