// The application object's hint text and the active-form notice.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace platform {

using TNotifyEvent = std::function<void(QObject *sender)>;

// Holds the application's current hint and raises OnHint only when it changes. Its filter
// on the application turns Qt's status tips and mouse entries into that hint.
class Application final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Application)

public:
    static Application &instance();

    QString Hint() const { return m_hint; }
    void setHint(const QString &hint);

    TNotifyEvent OnHint;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Application();
    QString m_hint;
};

// The platform's list of forms: raises OnActiveFormChange after the active form changed.
class Screen final
{
public:
    static Screen &instance();
    void activeFormChanged();
    TNotifyEvent OnActiveFormChange;
};

// Initialises the application object: its title "Quenvar", its desktop entry's name, its icon
// at every size of the desktop theme's, the hint routing and a style whose menus highlight
// disabled items (so that their hints show as well).
void initializeApplication();

// "Short|long": the short part is the tooltip, the long part the status line's text.
QString shortHint(const QString &hint);
QString longHint(const QString &hint);
void setHint(QWidget *widget, const QString &hint);
void setHint(QAction *action, const QString &hint);
// For an action that only a menu shows: its hint is for the status line alone.
void setMenuItemHint(QAction *action, const QString &hint);
void setHint(QMenu *menu, const QString &hint);

} // namespace platform
