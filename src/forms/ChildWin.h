// The plain MDI child form: a document window that frees itself when it is closed.
#pragma once

#include <QKeySequence>
#include <QMdiSubWindow>

class QMdiArea;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

class TMDIChild : public QMdiSubWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMDIChild)

public:
    explicit TMDIChild(QWidget *parent = nullptr);

    void FormClose(QObject *Sender, TCloseAction &Action);

    // The platform's key for closing an MDI child as its close box does.
    static QKeySequence mdiCloseKey();

protected:
    // Joins the frame's client area (the frame owns the window from then on) and shows at
    // once, becoming the active document window. Called once the window is fully built.
    void showIn(QMdiArea *clientWindow);

    void closeEvent(QCloseEvent *event) override;
};
