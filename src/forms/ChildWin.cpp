// TMDIChild: closing runs FormClose, whose action decides what becomes of the window.
#include "forms/ChildWin.h"

#include "platform/ErrorReport.h"

#include <QCloseEvent>
#include <QMdiArea>

TMDIChild::TMDIChild(QWidget *parent) : QMdiSubWindow(parent)
{
    setObjectName(QStringLiteral("MDIChild"));
    setWindowTitle(QStringLiteral("MDI Child"));
    setAttribute(Qt::WA_DeleteOnClose, false);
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
