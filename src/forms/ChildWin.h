// The plain MDI child form: a document window that frees itself when it is closed.
#pragma once

#include <QMdiSubWindow>

class QMdiArea;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

class TMDIChild : public QMdiSubWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMDIChild)

public:
    // Joins the frame's client area (the frame owns it from then on) and shows at once.
    explicit TMDIChild(QMdiArea *clientWindow);

    void FormClose(QObject *Sender, TCloseAction &Action);

protected:
    void closeEvent(QCloseEvent *event) override;
};
