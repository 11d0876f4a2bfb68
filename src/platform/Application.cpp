// Hint routing from Qt's status tips and enter/leave events.
#include "platform/Application.h"

#include "platform/Handlers.h"
#include "platform/Resources.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QProxyStyle>
#include <QStatusTipEvent>
#include <QWidget>

namespace platform {
namespace {

const char hintProperty[] = "quenvarHint";

// The long hint of the nearest widget, from w outwards, that has a hint.
QString hintAt(QWidget *w)
{
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QVariant hint = w->property(hintProperty);
        if (hint.isValid())
            return longHint(hint.toString());
    }
    return QString();
}

// The application's style, except that a menu highlights its disabled items too, so that
// pointing at one shows its hint like any other item's.
class MenuHintStyle final : public QProxyStyle
{
public:
    explicit MenuHintStyle(const QString &baseKey) : QProxyStyle(baseKey) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_Menu_AllowActiveAndDisabled)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// While a menu is open the status line follows its highlighted item alone: the pointer's
// crossings that its opening causes (the window system's, on X) leave that hint alone.
bool menuIsOpen()
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr;
}

} // namespace

Application &Application::instance()
{
    static Application *application = [] {
        auto *created = new Application;
        created->setParent(qApp);
        return created;
    }();
    return *application;
}

Application::Application()
{
    qApp->installEventFilter(this);
}

void Application::setHint(const QString &hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    platform::raise(OnHint, this);
}

bool Application::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        // Menus report the highlighted item this way; the frame shows it through OnHint.
        setHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    case QEvent::Enter:
        if (auto *w = qobject_cast<QWidget *>(watched); w && !menuIsOpen())
            setHint(hintAt(w));
        break;
    case QEvent::Leave:
        if (auto *w = qobject_cast<QWidget *>(watched); w && !w->isWindow() && !menuIsOpen())
            setHint(hintAt(w->parentWidget()));
        break;
    case QEvent::Hide:
        if (qobject_cast<QMenu *>(watched))
            setHint(QString());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void initializeApplication()
{
    QApplication::setApplicationName(QStringLiteral("Quenvar"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quenvar"));
    // The window system matches the windows to the desktop entry of this name (Wayland's
    // application id); the program's icon is its own 32 by 32 picture, and the desktop theme's
    // at every other size that the theme has.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUENVAR_APP_ID));
    QIcon icon(QPixmap::fromImage(loadBitmap(QStringLiteral("QUENVAR"))));
    addThemeIconSizes(icon, QStringLiteral(QUENVAR_APP_ID));
    QApplication::setWindowIcon(icon);
    if (!dynamic_cast<MenuHintStyle *>(QApplication::style()))
        QApplication::setStyle(new MenuHintStyle(QApplication::style()->name()));
    Application::instance();
}

Screen &Screen::instance()
{
    static Screen screen;
    return screen;
}

void Screen::activeFormChanged()
{
    platform::raise(OnActiveFormChange, nullptr);
}

QString shortHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString longHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void setHint(QWidget *widget, const QString &hint)
{
    widget->setProperty(hintProperty, hint);
    widget->setToolTip(shortHint(hint));
}

void setHint(QAction *action, const QString &hint)
{
    action->setStatusTip(longHint(hint));
    action->setToolTip(shortHint(hint));
}

void setMenuItemHint(QAction *action, const QString &hint)
{
    // Each change to an action is an event through the whole application: a menu of many
    // items is made noticeably faster without the tooltip that no menu shows.
    action->setStatusTip(longHint(hint));
}

void setHint(QMenu *menu, const QString &hint)
{
    setHint(menu->menuAction(), hint);
}

} // namespace platform
