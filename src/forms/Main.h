// TMainForm: the MDI frame with its menus, toolbar, status line and document commands.
#pragma once

#include "platform/FileDialogs.h"
#include "platform/NativePath.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>

#include <memory>

class QAction;
class QMdiArea;
class QPushButton;
class TKolvaneAboutBox;
class TMDIWallpaper;
class TLongListbox;
class TQoruAdvLed;
class TTreeScanner;
class QMenu;
class QMenuBar;
class TEditForm;
namespace platform {
class TDriveComboBox;
class SimpleStatusBar;
class SpeedButton;
} // namespace platform

class TMainForm : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMainForm)

public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Components of the form, in the order of its description.
    QMenuBar *MainMenu1 = nullptr;
    QMenu *File1 = nullptr;
    QAction *FileOpenItem = nullptr;
    QAction *FileCloseItem = nullptr;
    QMenu *Window1 = nullptr;
    QMenu *Help1 = nullptr;
    QAction *FileExitItem = nullptr;
    QAction *WindowCascadeItem = nullptr;
    QAction *WindowTileItem = nullptr;
    QAction *WindowArrangeItem = nullptr;
    QAction *HelpAboutItem = nullptr;
    std::unique_ptr<platform::FileDialog> OpenDialog;
    QAction *FileSaveItem = nullptr;
    QAction *FileSaveAsItem = nullptr;
    QMenu *Edit1 = nullptr;
    QAction *CutItem = nullptr;
    QAction *CopyItem = nullptr;
    QAction *PasteItem = nullptr;
    QAction *WindowMinimizeItem = nullptr;
    QWidget *SpeedPanel = nullptr;
    platform::SpeedButton *OpenBtn = nullptr;
    platform::SpeedButton *SaveBtn = nullptr;
    platform::SpeedButton *CutBtn = nullptr;
    platform::SpeedButton *CopyBtn = nullptr;
    platform::SpeedButton *PasteBtn = nullptr;
    platform::SpeedButton *ExitBtn = nullptr;
    platform::SimpleStatusBar *SB1 = nullptr;
    TTreeScanner *TS1 = nullptr;
    TLongListbox *LLB1 = nullptr;
    QAction *N2 = nullptr;
    QAction *Selectall1 = nullptr;
    TMDIWallpaper *MDIWallpaper1 = nullptr;
    QAction *CloseAll1 = nullptr;
    platform::TDriveComboBox *DS1 = nullptr;
    std::unique_ptr<platform::FileDialog> SaveDialog;
    QPushButton *ScanButton = nullptr;
    TQoruAdvLed *ScanLed = nullptr;
    TKolvaneAboutBox *KAB1 = nullptr;
    // The toolbar's two commands that no menu holds: open the selected entry, and scan.
    QAction *OpenSelectedCommand = nullptr;
    QAction *ScanCommand = nullptr;
    // F6 and Shift+F6: the keyboard to the next pane of the frame, or the one before.
    QAction *NextPaneCommand = nullptr;
    QAction *PreviousPaneCommand = nullptr;
    // The found list's context menu: open the selected entry, copy its path.
    QMenu *FoundListMenu = nullptr;
    QAction *FoundOpenItem = nullptr;
    QAction *FoundCopyPathItem = nullptr;

    // The MDI client area, and the platform's view of the document windows in it:
    // MDIChildren(0) is the active one or the most recently active.
    QMdiArea *ClientWindow() const { return m_clientWindow; }
    int MDIChildCount() const;
    TEditForm *MDIChildren(int index) const;
    TEditForm *ActiveMDIChild() const;

    // Creates a document window owned by the frame; it shows and becomes active.
    TEditForm *NewEditForm();
    // What File > Open does with the path chosen: a new document window loads it.
    void OpenDocument(const platform::FilePath &path);
    // Opens each file as File > Open would, each error reported for its file alone: the files
    // named on the command line and those dropped on the frame.
    void OpenFiles(const QList<platform::FilePath> &paths);

    // Handlers.
    void FormCreate(QObject *Sender);
    void FormDestroy(QObject *Sender);
    void DisplayHint(QObject *Sender);
    void UpdateMenuItems(QObject *Sender);
    void FileOpenItemClick(QObject *Sender);
    void FileCloseItemClick(QObject *Sender);
    void FileSaveItemClick(QObject *Sender);
    void FileSaveAsItemClick(QObject *Sender);
    void FileExitItemClick(QObject *Sender);
    void CutItemClick(QObject *Sender);
    void CopyItemClick(QObject *Sender);
    void PasteItemClick(QObject *Sender);
    void Selectall1Click(QObject *Sender);
    void WindowCascadeItemClick(QObject *Sender);
    void WindowTileItemClick(QObject *Sender);
    void WindowArrangeItemClick(QObject *Sender);
    void WindowMinimizeItemClick(QObject *Sender);
    void CloseAll1Click(QObject *Sender);
    void FormCloseQuery(QObject *Sender, bool &CanClose);
    void scan1Click(QObject *Sender);
    void TS1FileFound(QObject *Sender);
    void LB1DblClick(QObject *Sender);
    void CopyPathItemClick(QObject *Sender);
    void HelpAboutItemClick(QObject *Sender);

    // The window system asks before logging off whether the program agrees to end.
    bool QueryEndSession();
    // Whether a scan is running (possibly several, one inside the other).
    bool scanning() const { return m_scanDepth > 0; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QAction *command(const QString &caption, const QString &hint, void (TMainForm::*handler)(QObject *),
                     const QKeySequence &shortcut = QKeySequence());
    void createActions();
    void createMenus();
    void createToolbar();
    void createStatusLine();
    void createScanControls();
    void createFoundListMenu();
    void createAboutBox();
    void createWallpaper();
    // The commands enabled exactly while a document window exists.
    QList<QAction *> documentCommands() const;
    // Runs the close query through the error report: whether the program may end.
    bool closeQueryAgrees();
    QList<QPointer<TEditForm>> documentWindows() const;
    void mergeMenus();
    void updateWindowList();
    // A document's caption as the Window menu lists it.
    QString windowListCaption(const QString &caption) const;
    // Gives the focus to the pane step panes on from the one that holds it.
    void moveToPane(int step);
    QList<QMenu *> frameMenus() const;

    QMdiArea *m_clientWindow;
    QMenu *m_windowList = nullptr;
    int m_scanDepth = 0;
    bool m_closeAfterScan = false;
    bool m_closeConfirmed = false;
    bool m_activatedOnce = false;
};

// The program's one frame, set by the entry point.
extern TMainForm *MainForm;
