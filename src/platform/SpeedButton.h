// A flat toolbar button whose glyph holds its normal and its disabled image side by side.
#pragma once

#include <QToolButton>

class QAction;

namespace platform {

class SpeedButton final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpeedButton)

public:
    SpeedButton(QWidget *parent, const QString &glyphName, const QString &hint);

    // From now on a click triggers the command, and the button is enabled exactly while the
    // command is; the button keeps its own glyph and hint.
    void follow(QAction *command);
};

// The two halves of a glyph as an icon; its bottom-left colour is drawn transparent.
QIcon glyphIcon(const QString &glyphName);

} // namespace platform
