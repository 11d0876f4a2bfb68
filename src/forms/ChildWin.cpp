// TMDIChild: closing runs FormClose, whose action decides what becomes of the window.
#include "forms/ChildWin.h"

#include "platform/ErrorReport.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>

TMDIChild::TMDIChild(QWidget *parent) : QMdiSubWindow(parent)
{
    setObjectName(QStringLiteral("MDIChild"));
    setWindowTitle(tr("MDI Child"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The window's own Close (its system menu's, as its close box) answers the platform's
    // key for closing an MDI child, Ctrl+F4, wherever the desktop puts its Close key: that
    // key (Ctrl+W on Linux) is a form's own to give, most often to a Close that asks first.
    const QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
    if (QMenu *menu = systemMenu()) {
        for (QAction *item : menu->actions()) {
            if (!closeKeys.isEmpty() && item->shortcuts() == closeKeys)
                item->setShortcut(mdiCloseKey());
        }
    }
}

QKeySequence TMDIChild::mdiCloseKey()
{
    return QKeySequence(Qt::CTRL | Qt::Key_F4);
}

void TMDIChild::showIn(QMdiArea *clientWindow)
{
    clientWindow->addSubWindow(this);
    show();
    clientWindow->setActiveSubWindow(this);
}

void TMDIChild::FormClose(QObject *, TCloseAction &Action)
{
    Action = caFree;
}

void TMDIChild::closeEvent(QCloseEvent *event)
{
    // A closed MDI child is minimised unless its handler says otherwise.
    TCloseAction action = caMinimize;
    bool handled = false;
    platform::guarded([&] {
        FormClose(this, action);
        handled = true;
    });
    if (!handled)
        action = caNone;

    switch (action) {
    case caFree:
        QMdiSubWindow::closeEvent(event);
        if (event->isAccepted())
            deleteLater();
        break;
    case caHide:
        QMdiSubWindow::closeEvent(event);
        break;
    case caMinimize:
        event->ignore();
        showMinimized();
        break;
    case caNone:
        event->ignore();
        break;
    }
}
