// A window's procedure chain over Qt's event filters: the procedure in front sees the
// window's messages first and passes on what it does not handle to the one it replaced.
// The erase-background message is the widget's paint; its "device context" is a painter.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QPainter;
class QWidget;

namespace platform {

constexpr unsigned WM_ERASEBKGND = 0x0014;

struct TMessage
{
    unsigned Msg = 0;
    QPainter *WParam = nullptr; // the device context to draw on
    qintptr LParam = 0;
    qintptr Result = 0;
};

using WindowProcedure = std::function<qintptr(TMessage &)>;
// A procedure's identity: whoever holds it can tell it from any other.
using WndProc = std::shared_ptr<const WindowProcedure>;

WndProc MakeObjectInstance(WindowProcedure procedure);

class WindowProcChain final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowProcChain)

public:
    // The chain of this window, made on first use. Its first procedure is the window's
    // own erasing: the whole client area filled with the given background colour.
    static WindowProcChain *of(QWidget *window);

    WndProc GetWindowLong() const { return m_current; }
    // Puts procedure in front and returns the one that was there.
    WndProc SetWindowLong(WndProc procedure);
    qintptr CallWindowProc(const WndProc &procedure, TMessage &message) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowProcChain(QWidget *window);

    QWidget *m_window;
    WndProc m_current;
};

} // namespace platform
