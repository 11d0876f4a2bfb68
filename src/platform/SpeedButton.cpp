// Speed buttons with two-image glyphs.
#include "platform/SpeedButton.h"

#include "platform/Application.h"
#include "platform/Handlers.h"
#include "platform/Resources.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>

namespace platform {

QIcon glyphIcon(const QString &glyphName)
{
    // ARGB32 gives each pixel an alpha to clear, and makes setPixel take a colour, not a palette
    // index. A null image stays null through the conversion.
    QImage glyph = loadBitmap(glyphName).convertToFormat(QImage::Format_ARGB32);
    if (glyph.isNull())
        return QIcon();
    // Read before the loop, which clears this very pixel along with its matches.
    const QRgb transparent = glyph.pixel(0, glyph.height() - 1);
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            if (glyph.pixel(x, y) == transparent)
                glyph.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
    }
    // Integer division: a glyph 41 wide gives two halves of 20, and its last column is dropped.
    const int half = glyph.width() / 2;
    QIcon icon;
    addCrispPixmaps(icon, glyph.copy(0, 0, half, glyph.height()), QIcon::Normal);
    addCrispPixmaps(icon, glyph.copy(half, 0, half, glyph.height()), QIcon::Disabled);
    return icon;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a swapped glyph shows no bitmap at once.
SpeedButton::SpeedButton(QWidget *parent, const QString &glyphName, const QString &hint) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(25, 25);
    setIconSize(QSize(20, 20));
    setIcon(glyphIcon(glyphName));
    setHint(this, hint);
    // A screen reader names the button as its tooltip does.
    setAccessibleName(shortHint(hint));
}

void SpeedButton::follow(QAction *command)
{
    // Copied here because enabledChanged reports only later changes. The status tip below is read
    // just this once.
    setEnabled(command->isEnabled());
    setAccessibleDescription(command->statusTip());
    bind(command, &QAction::enabledChanged, this, [this](bool enabled) { setEnabled(enabled); });
    // trigger() emits the action's own triggered signal, so a click runs whatever is connected to
    // the command.
    bind(this, &QToolButton::clicked, command, [command] { command->trigger(); });
}

} // namespace platform
