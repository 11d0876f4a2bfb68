// TMainForm: routes the file and edit commands to the active document window and keeps the
// document commands enabled exactly while a document window exists.
#include "forms/Main.h"

#include "components/KolvaneAbout.h"
#include "components/MDIWallp.h"
#include "components/QoruAdvLed.h"
#include "components/TreeScan.h"
#include "components/longlist.h"
#include "forms/About.h"
#include "forms/Unit1.h"
#include "platform/Application.h"
#include "platform/Color.h"
#include "platform/DesktopFont.h"
#include "platform/Drives.h"
#include "platform/FileDrops.h"
#include "platform/FormLoading.h"
#include "platform/FormMouseMove.h"
#include "platform/Handlers.h"
#include "platform/MdiLayout.h"
#include "platform/MenuMerge.h"
#include "platform/Prompts.h"
#include "platform/Resources.h"
#include "platform/ScreenFit.h"
#include "platform/SimpleStatusBar.h"
#include "platform/SpeedButton.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QToolBar>

TMainForm *MainForm = nullptr;

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent), m_clientWindow(new QMdiArea(this))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Quenvar"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(platform::desktopScaledPixelSize(11));
    setFont(font);
    // Files dropped from a file manager open as File > Open opens them.
    setAcceptDrops(true);
    // The window system places it; this is only a roomy first size, within the screen's free area.
    QSize firstSize(900, 650);
    if (const QScreen *screen = this->screen())
        firstSize = firstSize.boundedTo(screen->availableGeometry().size());
    resize(firstSize);
    new platform::FirstFrameFit(this); // and the frame too, once its decorations are known

    m_clientWindow->setObjectName(QStringLiteral("ClientWindow"));
    m_clientWindow->setBackground(platform::toQColor(clAqua));
    setCentralWidget(m_clientWindow);

    createActions();
    createMenus();
    createToolbar();
    createStatusLine();
    createScanControls();
    createAboutBox();
    createWallpaper();

    OpenDialog = std::make_unique<platform::FileDialog>(platform::FileDialogKind::Open, tr("All files (*)"));
    SaveDialog = std::make_unique<platform::FileDialog>(platform::FileDialogKind::Save, QString());

    platform::bind(m_clientWindow, &QMdiArea::subWindowActivated, this, [this] {
        mergeMenus();
        platform::Screen::instance().activeFormChanged();
    });
    platform::bind(
        qApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager &manager) {
            if (manager.allowsInteraction()) {
                if (!QueryEndSession())
                    manager.cancel();
                manager.release();
            }
        },
        Qt::DirectConnection);

    // The form has been read: its components finish their set-up.
    platform::FormMouseMove::of(this)->addBareArea(m_clientWindow->viewport());
    platform::loadFormComponents(this);
    platform::guarded([this] { FormCreate(this); });
}

TMainForm::~TMainForm()
{
    platform::guarded([this] { FormDestroy(this); });
    // The document windows go with the frame: their going changes nothing here any more.
    m_clientWindow->disconnect(this);
    if (MainForm == this)
        MainForm = nullptr;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a caption, then its hint, as everywhere.
QAction *TMainForm::command(const QString &caption, const QString &hint, void (TMainForm::*handler)(QObject *),
                            const QKeySequence &shortcut)
{
    auto *action = new QAction(caption, this);
    platform::setHint(action, hint);
    action->setShortcut(shortcut);
    platform::onTriggered(action, this, handler);
    return action;
}

void TMainForm::createActions()
{
    // Every command of the frame, once: its menu item and its toolbar button share it.
    FileOpenItem = command(tr("&Open"), tr("Open an existing file"), &TMainForm::FileOpenItemClick, QKeySequence::Open);
    FileCloseItem = command(tr("&Close"), tr("Close current file"), &TMainForm::FileCloseItemClick);
    FileSaveItem = command(tr("&Save"), tr("Save current file"), &TMainForm::FileSaveItemClick, QKeySequence::Save);
    FileSaveAsItem = command(tr("Save &As..."), tr("Save current file as..."), &TMainForm::FileSaveAsItemClick,
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // Some desktops bind no key to Quit; Ctrl+Q is what every other one uses.
    const QList<QKeySequence> quit = QKeySequence::keyBindings(QKeySequence::Quit);
    FileExitItem = command(tr("E&xit"), tr("Exit the application"), &TMainForm::FileExitItemClick,
                           quit.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : quit.first());
    CutItem = command(tr("Cu&t"), tr("Cut to clipboard"), &TMainForm::CutItemClick, QKeySequence::Cut);
    CopyItem = command(tr("&Copy"), tr("Copy to clipboard"), &TMainForm::CopyItemClick, QKeySequence::Copy);
    PasteItem = command(tr("&Paste"), tr("Paste from clipboard"), &TMainForm::PasteItemClick, QKeySequence::Paste);
    Selectall1 = command(tr("&Select all"), tr("Select all text in current window"), &TMainForm::Selectall1Click,
                         QKeySequence::SelectAll);
    WindowCascadeItem = command(tr("&Cascade"), tr("Arrange windows to overlap"), &TMainForm::WindowCascadeItemClick);
    WindowTileItem = command(tr("&Tile"), tr("Arrange windows without overlap"), &TMainForm::WindowTileItemClick);
    WindowArrangeItem = command(tr("&Arrange Icons"), tr("Arrange window icons at bottom of main window"),
                                &TMainForm::WindowArrangeItemClick);
    WindowMinimizeItem = command(tr("&Minimize All"), tr("Minimize all windows"), &TMainForm::WindowMinimizeItemClick);
    CloseAll1 = command(tr("&Close All"), tr("Close all open files"), &TMainForm::CloseAll1Click);
    HelpAboutItem = command(tr("&About"), tr("Display the About Box"), &TMainForm::HelpAboutItemClick);
    // The two commands of the toolbar that no menu holds.
    OpenSelectedCommand = command(tr("Open"), QString(), &TMainForm::LB1DblClick);
    ScanCommand = command(tr("Scan"), QString(), &TMainForm::scan1Click, Qt::Key_F5);
    for (QAction *documentCommand : documentCommands())
        documentCommand->setEnabled(false);
    // F6 and Shift+F6 take the keyboard from pane to pane: the drive box with the toolbar, the
    // found list, the active document. Tab stays within a pane's controls or the documents.
    NextPaneCommand = new QAction(this);
    NextPaneCommand->setShortcut(Qt::Key_F6);
    platform::bind(NextPaneCommand, &QAction::triggered, this, [this] { moveToPane(1); });
    PreviousPaneCommand = new QAction(this);
    PreviousPaneCommand->setShortcut(Qt::SHIFT | Qt::Key_F6);
    platform::bind(PreviousPaneCommand, &QAction::triggered, this, [this] { moveToPane(-1); });

    // Commands that no document window's menu stands in for work from the keyboard whichever
    // menus the bar shows; the others only through the menu that is shown.
    addActions({FileOpenItem, FileExitItem, CutItem, CopyItem, PasteItem, Selectall1, ScanCommand, NextPaneCommand,
                PreviousPaneCommand});
}

QList<QAction *> TMainForm::documentCommands() const
{
    return {FileCloseItem, FileSaveItem,      FileSaveAsItem, CutItem,           CopyItem,           PasteItem,
            Selectall1,    WindowCascadeItem, WindowTileItem, WindowArrangeItem, WindowMinimizeItem, CloseAll1};
}

void TMainForm::createMenus()
{
    MainMenu1 = menuBar();
    auto addBarMenu = [this](const QString &caption, const QString &hint, int groupIndex,
                             const QList<QAction *> &items) {
        QMenu *menu = platform::newMenu(this, caption, hint, groupIndex);
        for (QAction *item : items) {
            if (item)
                menu->addAction(item);
            else
                menu->addSeparator();
        }
        MainMenu1->addMenu(menu);
        return menu;
    };
    File1 = addBarMenu(tr("&File"), tr("File related commands"), 0,
                       {FileOpenItem, FileCloseItem, FileSaveItem, FileSaveAsItem, nullptr, FileExitItem});
    N2 = File1->actions().at(4);
    Edit1 = addBarMenu(tr("&Edit"), tr("Edit commands"), 2, {CutItem, CopyItem, PasteItem, Selectall1});
    Window1 = addBarMenu(tr("&Window"), tr("Window related commands such as Tile and Cascade"), 8,
                         {WindowCascadeItem, WindowTileItem, WindowArrangeItem, WindowMinimizeItem, CloseAll1});
    platform::bind(Window1, &QMenu::aboutToShow, this, [this] { updateWindowList(); });
    Help1 = addBarMenu(tr("&Help"), tr("Help topics"), 9, {HelpAboutItem});
}

void TMainForm::createToolbar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("SpeedBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->toggleViewAction()->setVisible(false);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setContentsMargins(0, 0, 0, 0);

    SpeedPanel = new QWidget(bar);
    SpeedPanel->setObjectName(QStringLiteral("SpeedPanel"));
    SpeedPanel->setFixedHeight(30);
    SpeedPanel->setMinimumWidth(492);
    bar->addWidget(SpeedPanel);
    addToolBar(Qt::TopToolBarArea, bar);

    // Each button shows its glyph and its own hint, and acts through its command.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): one row of a table of buttons.
    auto button = [this](const char *name, const char *glyph, const char *hint, QAction *action, int left) {
        auto *b = new platform::SpeedButton(SpeedPanel, QString::fromLatin1(glyph), tr(hint));
        b->setObjectName(QString::fromLatin1(name));
        b->follow(action);
        b->move(left, 2);
        return b;
    };
    OpenBtn = button("OpenBtn", "OPENBTN", QT_TR_NOOP("Open|"), OpenSelectedCommand, 7);
    SaveBtn = button("SaveBtn", "SAVEBTN", QT_TR_NOOP("Save|"), FileSaveItem, 31);
    CutBtn = button("CutBtn", "CUTBTN", QT_TR_NOOP("Cut|"), CutItem, 64);
    CopyBtn = button("CopyBtn", "COPYBTN", QT_TR_NOOP("Copy|"), CopyItem, 88);
    PasteBtn = button("PasteBtn", "PASTEBTN", QT_TR_NOOP("Paste|"), PasteItem, 112);
    ExitBtn = button("ExitBtn", "EXITBTN", QT_TR_NOOP("Exit|"), FileExitItem, 144);
}

void TMainForm::createStatusLine()
{
    SB1 = new platform::SimpleStatusBar(this);
    SB1->setObjectName(QStringLiteral("SB1"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(platform::desktopScaledPixelSize(11));
    font.setBold(true);
    SB1->label()->setFont(font);
    SB1->setFontColor(clNavy);
    SB1->setSpokenName(tr("Status line: %1"));
    SB1->setAccessibleDescription(tr("Shows the hint of what the pointer is on, and how a scan goes"));
    setStatusBar(SB1);
}

void TMainForm::createScanControls()
{
    DS1 = new platform::TDriveComboBox(SpeedPanel);
    DS1->setObjectName(QStringLiteral("DS1"));
    DS1->setGeometry(211, 5, 145, 19);
    DS1->OnDblClick = [this](QObject *) { ScanCommand->trigger(); };
    DS1->setSpokenName(tr("Drive: %1"));
    DS1->setAccessibleDescription(tr("The drive to scan for INI files; a double-click scans it"));

    ScanButton = new QPushButton(ScanCommand->text(), SpeedPanel);
    ScanButton->setObjectName(QStringLiteral("ScanButton"));
    ScanButton->setGeometry(359, 3, 75, 25);
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(platform::desktopScaledPixelSize(12));
    bold.setBold(true);
    ScanButton->setFont(bold);
    ScanButton->setToolTip(
        QStringLiteral("%1 (%2)").arg(ScanCommand->text(), ScanCommand->shortcut().toString(QKeySequence::NativeText)));
    platform::bind(ScanButton, &QPushButton::clicked, this, [this] { ScanCommand->trigger(); });

    ScanLed = new TQoruAdvLed(SpeedPanel);
    ScanLed->setObjectName(QStringLiteral("ScanLed"));
    ScanLed->setGeometry(438, 5, 13, 20);
    ScanLed->setColorOff(clLime);
    ScanLed->setColorOn(clFuchsia);
    ScanLed->setLedType(ltSquare);
    ScanLed->setAccessibleName(tr("Scan indicator"));
    ScanLed->setAccessibleDescription(tr("Lit while a scan runs"));

    auto *dock = new QDockWidget(this);
    dock->setObjectName(QStringLiteral("FoundFiles"));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setTitleBarWidget(new QWidget(dock));
    LLB1 = new TLongListbox(dock);
    LLB1->setObjectName(QStringLiteral("LLB1"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(platform::desktopScaledPixelSize(11));
    LLB1->setFont(font);
    QPalette black = LLB1->palette(); // black on the window colour, whatever the desktop's colours
    black.setColor(QPalette::Text, platform::toQColor(clBlack));
    black.setColor(QPalette::Base, platform::toQColor(clWindow));
    LLB1->setPalette(black);
    LLB1->setItemHeight(platform::desktopScaledPixelSize(14)); // its font's line and a little more
    LLB1->OnlyWhenFocused = true;
    LLB1->BackColor = clActiveBorder;
    LLB1->TextColor = clBlue;
    LLB1->OnDblClick = [this](QObject *) { OpenSelectedCommand->trigger(); };
    LLB1->setAccessibleName(tr("Found INI files"));
    LLB1->setAccessibleDescription(tr("A double-click on an entry, or Enter, opens that file"));
    createFoundListMenu();
    dock->setWidget(LLB1);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    resizeDocks({dock}, {164}, Qt::Horizontal); // its designed width; its edge can be dragged

    // The keyboard's way through the frame: the drive box, Scan, the list, then the documents.
    setTabOrder(DS1, ScanButton);
    setTabOrder(ScanButton, LLB1);

    TS1 = new TTreeScanner(this);
    TS1->setObjectName(QStringLiteral("TS1"));
    TS1->setInitialDirectory(QStringLiteral("/"));
    TS1->setFileMask(QStringLiteral("*.ini"));
    TS1->OnFileFound = [this](QObject *sender) { TS1FileFound(sender); };
}

void TMainForm::createFoundListMenu()
{
    // The list's context menu (right click, Menu key, Shift+F10): its entry's two uses.
    FoundListMenu = new QMenu(LLB1);
    FoundListMenu->setObjectName(QStringLiteral("FoundListMenu"));
    FoundOpenItem = FoundListMenu->addAction(tr("&Open"));
    platform::setMenuItemHint(FoundOpenItem, tr("Open the selected file"));
    platform::bind(FoundOpenItem, &QAction::triggered, this, [this] { OpenSelectedCommand->trigger(); });
    FoundCopyPathItem = FoundListMenu->addAction(tr("Copy &path"));
    platform::setMenuItemHint(FoundCopyPathItem, tr("Copy the selected file's full path to the clipboard"));
    platform::onTriggered(FoundCopyPathItem, this, &TMainForm::CopyPathItemClick);
    // Both act on the selected entry: without one there is nothing to act on.
    platform::bind(FoundListMenu, &QMenu::aboutToShow, this, [this] {
        const bool selected = LLB1->ItemIndex() >= 0;
        FoundOpenItem->setEnabled(selected);
        FoundCopyPathItem->setEnabled(selected);
    });
    LLB1->PopupMenu = FoundListMenu;
}

void TMainForm::createAboutBox()
{
    KAB1 = new TKolvaneAboutBox(this);
    KAB1->setObjectName(QStringLiteral("KAB1"));
    KAB1->setDialogFactory(makeAboutBox);
    KAB1->ProductName = QStringLiteral("Quenvar");
    KAB1->Version = QStringLiteral(QUENVAR_VERSION);
    KAB1->Copyright = QStringLiteral("Copyright \u00A9 2026 Kolvane");
    KAB1->Comments = tr("Every INI file on your disks, in one window.");
}

void TMainForm::createWallpaper()
{
    MDIWallpaper1 = new TMDIWallpaper(this);
    MDIWallpaper1->setObjectName(QStringLiteral("MDIWallpaper1"));
    MDIWallpaper1->SetBitmap(platform::loadBitmap(QStringLiteral("MDITILE")));
    MDIWallpaper1->SetMode(wpTile);
}

QList<QMenu *> TMainForm::frameMenus() const
{
    return {File1, Edit1, Window1, Help1};
}

void TMainForm::mergeMenus()
{
    auto *active = ActiveMDIChild();
    platform::showMenus(MainMenu1, active ? platform::mergedMenus(frameMenus(), active->menus()) : frameMenus());
}

QString TMainForm::windowListCaption(const QString &caption) const
{
    // A whole long path would make the menu as wide as the screen: its middle gives way, and the
    // item's hint shows it whole. "&" is shown as itself.
    int width = 480;
    if (const QScreen *screen = this->screen())
        width = std::min(width, screen->availableGeometry().width() / 3);
    const QString shown = QFontMetrics(Window1->font()).elidedText(caption, Qt::ElideMiddle, width);
    return QString(shown).replace(QLatin1Char('&'), QLatin1String("&&"));
}

void TMainForm::updateWindowList()
{
    // The Window menu ends with the open document windows; choosing one activates it.
    delete m_windowList;
    m_windowList = new QMenu(Window1);
    const QList<QMdiSubWindow *> windows = m_clientWindow->subWindowList(QMdiArea::CreationOrder);
    QList<QAction *> entries;
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow *w = windows.at(i);
        if (!w->isVisible() && !w->isMinimized())
            continue;
        if (entries.isEmpty())
            entries.append(m_windowList->addSeparator());
        // A minimised window's title is only its file's name; the menu names the whole path.
        const auto *document = qobject_cast<TEditForm *>(w);
        const QString caption = document ? document->Caption() : w->windowTitle();
        QAction *entry = m_windowList->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(windowListCaption(caption)));
        entry->setStatusTip(caption);
        entry->setCheckable(true);
        entry->setChecked(w == m_clientWindow->currentSubWindow());
        platform::bind(entry, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(w)] {
            if (window)
                m_clientWindow->setActiveSubWindow(window);
        });
        entries.append(entry);
    }
    Window1->addActions(entries);
}

void TMainForm::moveToPane(int step)
{
    // The panes in order; the document's only while one is there to type into.
    QList<QWidget *> panes{SpeedPanel, LLB1};
    TEditForm *document = ActiveMDIChild();
    if (document && !document->isMinimized())
        panes.append(document);
    int current = -1;
    if (QWidget *focus = QApplication::focusWidget()) {
        for (int i = 0; i < panes.size(); ++i) {
            if (panes.at(i) == focus || panes.at(i)->isAncestorOf(focus))
                current = i;
        }
    }
    const int count = int(panes.size());
    const int next = current < 0 ? (step > 0 ? 0 : count - 1) : (current + step + count) % count;
    QWidget *pane = panes.at(next);
    if (pane == SpeedPanel)
        DS1->setFocus(Qt::ShortcutFocusReason);
    else if (pane == document)
        document->RE1->setFocus(Qt::ShortcutFocusReason);
    else
        LLB1->setFocus(Qt::ShortcutFocusReason);
}

int TMainForm::MDIChildCount() const
{
    return int(m_clientWindow->subWindowList().size());
}

TEditForm *TMainForm::MDIChildren(int index) const
{
    const QList<QMdiSubWindow *> history = m_clientWindow->subWindowList(QMdiArea::ActivationHistoryOrder);
    if (index < 0 || index >= history.size())
        return nullptr;
    return qobject_cast<TEditForm *>(history.at(history.size() - 1 - index));
}

TEditForm *TMainForm::ActiveMDIChild() const
{
    return qobject_cast<TEditForm *>(m_clientWindow->currentSubWindow());
}

TEditForm *TMainForm::NewEditForm()
{
    auto *form = new TEditForm(m_clientWindow);
    form->OnSaveAs = [this](QObject *sender) { FileSaveAsItemClick(sender); };
    // Once a window has gone, the active form has changed even if Qt activated nothing new.
    platform::bind(
        form, &QObject::destroyed, this,
        [this] {
            mergeMenus();
            platform::Screen::instance().activeFormChanged();
        },
        Qt::QueuedConnection);
    m_clientWindow->setActiveSubWindow(form);
    return form;
}

QList<QPointer<TEditForm>> TMainForm::documentWindows() const
{
    QList<QPointer<TEditForm>> windows;
    for (int i = 0; i < MDIChildCount(); ++i) {
        if (TEditForm *w = MDIChildren(i))
            windows.append(w);
    }
    return windows;
}

bool TMainForm::closeQueryAgrees()
{
    bool canClose = true;
    bool asked = false;
    platform::guarded([&] {
        FormCloseQuery(this, canClose);
        asked = true;
    });
    return asked && canClose;
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (!m_closeConfirmed && !closeQueryAgrees()) {
        event->ignore();
        return;
    }
    if (scanning()) {
        // The walk runs inside a handler below us: end once it has returned.
        m_closeAfterScan = true;
        m_closeConfirmed = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool TMainForm::QueryEndSession()
{
    return closeQueryAgrees();
}

bool TMainForm::event(QEvent *event)
{
    const bool result = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate) {
        if (!m_activatedOnce) {
            // The drive box has the keyboard from the start and shows it with its focus ring,
            // as it does once it has been tabbed to.
            m_activatedOnce = true;
            setAttribute(Qt::WA_KeyboardFocusChange);
            DS1->update();
        }
        platform::guarded([] { platform::Screen::instance().activeFormChanged(); });
    }
    return result;
}

void TMainForm::FormCreate(QObject *)
{
    QPointer<TMainForm> self(this);
    platform::Application::instance().OnHint = [self](QObject *sender) {
        if (self)
            self->DisplayHint(sender);
    };
    platform::Screen::instance().OnActiveFormChange = [this](QObject *sender) { UpdateMenuItems(sender); };
}

void TMainForm::FormDestroy(QObject *)
{
    platform::Screen::instance().OnActiveFormChange = nullptr;
}

void TMainForm::DisplayHint(QObject *)
{
    SB1->setSimpleText(platform::Application::instance().Hint());
}

void TMainForm::UpdateMenuItems(QObject *)
{
    const bool any = MDIChildCount() > 0;
    for (QAction *documentCommand : documentCommands())
        documentCommand->setEnabled(any);
}

void TMainForm::FileOpenItemClick(QObject *)
{
    if (!OpenDialog->Execute(this))
        return;
    OpenDocument(platform::FilePath::fromDisplay(OpenDialog->FileName()));
}

void TMainForm::OpenDocument(const platform::FilePath &path)
{
    NewEditForm()->OpenFile(path);
}

void TMainForm::OpenFiles(const QList<platform::FilePath> &paths)
{
    // Each as its own File > Open: an error is reported for that file, and the others open.
    for (const platform::FilePath &path : paths)
        platform::guarded([&] { OpenDocument(path); });
}

void TMainForm::CopyPathItemClick(QObject *)
{
    QGuiApplication::clipboard()->setText(LLB1->Items().path(LLB1->ItemIndex()).display);
}

void TMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (platform::carriesFiles(event->mimeData()))
        event->acceptProposedAction();
}

void TMainForm::dragMoveEvent(QDragMoveEvent *event)
{
    if (platform::carriesFiles(event->mimeData()))
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent *event)
{
    const QList<platform::FilePath> files = platform::droppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened once the drop has been answered, so that the file manager's drag ends at once
    // rather than behind the loading (and any error box).
    QMetaObject::invokeMethod(
        this, [this, files] { OpenFiles(files); }, Qt::QueuedConnection);
}

void TMainForm::FileCloseItemClick(QObject *)
{
    if (TEditForm *active = ActiveMDIChild())
        active->close();
}

void TMainForm::FileSaveItemClick(QObject *)
{
    if (TEditForm *active = ActiveMDIChild())
        active->Save1Click(active);
}

void TMainForm::FileSaveAsItemClick(QObject *)
{
    TEditForm *active = ActiveMDIChild();
    if (!active || !SaveDialog->Execute(this))
        return;
    active->SetFileName(SaveDialog->FileName());
    active->Save1Click(active);
}

void TMainForm::FileExitItemClick(QObject *)
{
    close();
}

void TMainForm::CutItemClick(QObject *)
{
    if (TEditForm *active = ActiveMDIChild()) {
        active->RE1->cut();
        active->SetModified(true);
    }
}

void TMainForm::CopyItemClick(QObject *)
{
    if (TEditForm *active = ActiveMDIChild())
        active->RE1->copy();
}

void TMainForm::PasteItemClick(QObject *)
{
    if (TEditForm *active = ActiveMDIChild()) {
        active->RE1->paste();
        active->SetModified(true);
    }
}

void TMainForm::Selectall1Click(QObject *)
{
    if (TEditForm *active = ActiveMDIChild())
        active->RE1->selectAll();
}

void TMainForm::WindowCascadeItemClick(QObject *)
{
    m_clientWindow->cascadeSubWindows();
}

void TMainForm::WindowTileItemClick(QObject *)
{
    platform::tileHorizontally(m_clientWindow);
}

void TMainForm::WindowArrangeItemClick(QObject *)
{
    platform::arrangeIcons(m_clientWindow);
}

void TMainForm::CloseAll1Click(QObject *)
{
    if (MDIChildCount() == 0)
        return;
    // The set and order are fixed now, whatever closing and activating do meanwhile.
    const QList<QPointer<TEditForm>> windows = documentWindows();
    for (const QPointer<TEditForm> &w : windows) {
        if (!w)
            continue;
        if (w->IsModified()) {
            const platform::Answer answer = askSaveChanges(this, w->DocumentName());
            if (answer == platform::Answer::Cancel)
                return;
            // The question's box lets the user close the window meanwhile: then it is gone
            // unsaved, as its close box does.
            if (!w)
                continue;
            if (answer == platform::Answer::Yes)
                w->Save1Click(w);
        }
        w->close();
    }
    UpdateMenuItems(this);
}

void TMainForm::FormCloseQuery(QObject *, bool &CanClose)
{
    if (MDIChildCount() == 0)
        return;
    const QList<QPointer<TEditForm>> windows = documentWindows();
    for (const QPointer<TEditForm> &w : windows) {
        if (!w || !w->IsModified())
            continue;
        const platform::Answer answer = askSaveChanges(this, w->DocumentName());
        if (answer == platform::Answer::Cancel)
            CanClose = false;
        else if (answer == platform::Answer::Yes && w)
            w->Save1Click(w);
    }
    UpdateMenuItems(this);
}

void TMainForm::scan1Click(QObject *)
{
    ScanLed->setLedOn(true);
    LLB1->Items().Clear();
    SB1->setFontColor(clRed);
    SB1->setSimpleText(tr("Scanning system for INI files.. Please Wait"));
    TS1->setInitialDirectory(DS1->Drive());
    {
        // Counts this scan while it runs, also when an error ends it; an end of the
        // program asked for meanwhile happens once the outermost scan has returned.
        struct Depth
        {
            TMainForm *form;
            explicit Depth(TMainForm *f) : form(f) { ++form->m_scanDepth; }
            ~Depth()
            {
                if (--form->m_scanDepth == 0 && form->m_closeAfterScan)
                    QMetaObject::invokeMethod(form, &QWidget::close, Qt::QueuedConnection);
            }
        } depth(this);
        TS1->Scan();
    }
    SB1->setFontColor(clNavy);
    SB1->setSimpleText(tr("Scan Complete.."));
    ScanLed->setLedOn(false);
}

void TMainForm::TS1FileFound(QObject *)
{
    LLB1->Items().Add(TS1->FileFound(), TS1->FileFoundNative());
}

void TMainForm::LB1DblClick(QObject *)
{
    TEditForm *window = NewEditForm();
    const platform::FilePath path = LLB1->Items().path(LLB1->ItemIndex());
    window->OpenFile(path);
}

void TMainForm::HelpAboutItemClick(QObject *)
{
    KAB1->Execute();
}

void TMainForm::WindowMinimizeItemClick(QObject *)
{
    // Minimising a window may activate another and reorder the list, so take it first.
    QList<TEditForm *> children;
    for (int i = MDIChildCount() - 1; i >= 0; --i)
        children.append(MDIChildren(i));
    for (TEditForm *child : children) {
        if (child)
            child->showMinimized();
    }
}
