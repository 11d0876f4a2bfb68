// The frame's commands as a user reaches them: toolbar buttons that act through their menu's
// commands, the usual keys, the Tab order, and an error in any kind of handler reported
// without ending the program.
#include "FrameFixture.h"
#include "WindowInput.h"
#include "components/QoruAdvLed.h"
#include "components/longlist.h"
#include "platform/Application.h"
#include "platform/Drives.h"
#include "platform/Exception.h"
#include "platform/FindDialog.h"
#include "platform/FormMouseMove.h"
#include "platform/Handlers.h"
#include "platform/Printing.h"
#include "platform/SpeedButton.h"
#include "platform/WindowProc.h"

#include <QAccessible>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

using Trigger = std::function<void(FrameFixture &)>;
// Lets a test table carry a function as a column, since QTest keeps its values in QVariant. It
// must stand at global scope, before the first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(Trigger)

namespace {

// Being marked as never returning, it can end a lambda that has to return a value, as the paint
// chain row does.
[[noreturn]] void fail()
{
    throw Exception(QStringLiteral("the handler failed"));
}

} // namespace

// Most tests send real key presses and clicks to the frame and then look at what changed: focus,
// files, the list, or the prompts recorded by the fixture. Dialog answers are queued before the
// key that opens the dialog. Effects that may need the event loop are waited for with the QTRY
// macros.
class CommandsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FrameFixture> m_f;
    TMainForm &frame() { return m_f->frame(); }

    void pointDriveBoxAtTheFolder() { m_f->pointDriveBoxAt({m_f->dir().path()}); }

private Q_SLOTS:
    void init() { m_f = std::make_unique<FrameFixture>(); }
    // The screen object is shared by the whole program and outlives the frame. A failing handler
    // left there by one row would otherwise go off in the next test.
    void cleanup()
    {
        m_f.reset();
        platform::Screen::instance().OnActiveFormChange = nullptr;
    }

    // Each row pairs a button's object name with its command's menu text, where the ampersand
    // marks the access key and is part of the match.
    void everyToolbarButtonFollowsItsCommand_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("command");
        QTest::newRow("Save") << "SaveBtn"
                              << "&Save";
        QTest::newRow("Cut") << "CutBtn"
                             << "Cu&t";
        QTest::newRow("Copy") << "CopyBtn"
                              << "&Copy";
        QTest::newRow("Paste") << "PasteBtn"
                               << "&Paste";
        QTest::newRow("Exit") << "ExitBtn"
                              << "E&xit";
    }

    // Checks that button and command share one enabled state and that a click goes through the
    // command. The command is forced on and off here, whatever state it had at the start.
    void everyToolbarButtonFollowsItsCommand()
    {
        QFETCH(QString, button);
        QFETCH(QString, command);
        auto *b = frame().findChild<platform::SpeedButton *>(button);
        QVERIFY(b);
        QAction *action = nullptr;
        // Searches both menus for the exact text, since the commands of the table are spread over
        // File and Edit.
        for (QMenu *menu : {frame().File1, frame().Edit1}) {
            for (QAction *a : menu->actions()) {
                if (a->text() == command)
                    action = a;
            }
        }
        QVERIFY(action);
        QCOMPARE(b->isEnabled(), action->isEnabled());
        action->setEnabled(true);
        QVERIFY(b->isEnabled());
        // A click on the button is the command's trigger; nothing else runs it.
        QSignalSpy triggered(action, &QAction::triggered);
        // A click while the command is off must not count; the same click once it is on must count
        // exactly once.
        action->setEnabled(false);
        input::click(b);
        QCOMPARE(triggered.count(), 0);
        action->setEnabled(true);
        input::click(b);
        QCOMPARE(triggered.count(), 1);
        // A reader is told only the short part of the tooltip.
        QCOMPARE(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name), platform::shortHint(b->toolTip()));
    }

    // Tests the state before, during and after one document. The last part waits, because the
    // commands may go off only after the closed window is gone.
    void documentCommandsAreEnabledExactlyWhileADocumentIsOpen()
    {
        QVERIFY(!frame().FileSaveItem->isEnabled() && !frame().SaveBtn->isEnabled());
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("e.ini"), "[e]\r\n"));
        QVERIFY(doc);
        for (QAction *a : {frame().FileCloseItem, frame().FileSaveItem, frame().CutItem, frame().CloseAll1})
            QVERIFY(a->isEnabled());
        // Naming the element type lets the buttons convert to QWidget pointers, so they need not
        // share one declared type.
        for (QWidget *b :
             std::initializer_list<QWidget *>{frame().SaveBtn, frame().CutBtn, frame().CopyBtn, frame().PasteBtn})
            QVERIFY(b->isEnabled());
        doc->close();
        QTRY_VERIFY(!frame().SaveBtn->isEnabled());
        QVERIFY(!frame().CutItem->isEnabled());
    }

    // The steps build on each other: the document opened with Ctrl+O is the one edited, saved,
    // searched and printed, so their order matters.
    void theUsualKeysRunTheCommands()
    {
        // Shown in the menus.
        QCOMPARE(frame().FileOpenItem->shortcut(), QKeySequence(QKeySequence::Open));
        QCOMPARE(frame().FileExitItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(frame().ScanCommand->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(frame().Selectall1->shortcut(), QKeySequence(QKeySequence::SelectAll));

        // F5 scans the chosen volume.
        m_f->file(QStringLiteral("found.ini"), "[f]\r\n");
        pointDriveBoxAtTheFolder();
        input::key(&frame(), Qt::Key_F5);
        // keys.ini is written further down, so the scan finds found.ini alone.
        QTRY_COMPARE(frame().LLB1->Items().Count(), 1);

        // Ctrl+O asks for a file and opens it, also while a document's menus are shown.
        const QString path = m_f->file(QStringLiteral("keys.ini"), "[one]\r\nabc abc\r\n");
        m_f->dialogs().choose(path);
        input::key(&frame(), Qt::Key_O, Qt::ControlModifier);
        TEditForm *doc = frame().ActiveMDIChild();
        QVERIFY(doc);
        QCOMPARE(doc->DocumentName(), path);
        m_f->dialogs().cancel();
        input::key(&frame(), Qt::Key_O, Qt::ControlModifier);
        // The cancelled dialog counts as shown too, which proves that the key worked with a
        // document open.
        QCOMPARE(m_f->dialogs().shown(), 2);

        // Ctrl+S saves the active document through its own Save.
        QTRY_VERIFY(doc->RE1->hasFocus());
        // The cursor is still at the start of the text, so the x lands before "[one]".
        input::key(doc->RE1, Qt::Key_X);
        input::key(doc->RE1, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!doc->IsModified());
        QCOMPARE(readBytes(QFile::encodeName(path)), QByteArray("x[one]\r\nabc abc\r\n"));

        // Ctrl+F opens the find dialog; F3 finds the next match there and in the document.
        input::key(doc->RE1, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(doc->FTD->isVisible());
        input::type(doc->FTD->searchBox(), QStringLiteral("abc"));
        input::key(doc->FTD->searchBox(), Qt::Key_F3);
        QCOMPARE(doc->RE1->textCursor().selectedText(), QStringLiteral("abc"));
        // The text is now "x[one]", a line end and "abc abc", so the two matches end at positions
        // 10 and 14. The next F3 must move the cursor forward from here.
        const int first = doc->RE1->textCursor().position();
        doc->FTD->close();
        // The find dialog had the keyboard. The editor must have it back before F3 is sent, or the
        // key would not test the document's own shortcut.
        doc->activateWindow();
        frame().activateWindow();
        doc->RE1->setFocus();
        QTRY_VERIFY(doc->RE1->hasFocus());
        input::key(doc->RE1, Qt::Key_F3);
        QVERIFY(doc->RE1->textCursor().position() > first);

        // Ctrl+P prints it.
        const QString pdf = m_f->dir().filePath(QStringLiteral("keys.pdf"));
        // The print target is a setting for the whole program, so it is set just around the key
        // press and then cleared.
        platform::setPrintToFile(pdf);
        input::key(doc->RE1, Qt::Key_P, Qt::ControlModifier);
        platform::setPrintToFile(QString());
        QVERIFY(QFileInfo(pdf).size() > 0);

        // Ctrl+Q ends the program.
        input::key(doc->RE1, Qt::Key_Q, Qt::ControlModifier);
        // The document was saved above and not edited since, so no question about changes holds up
        // the close.
        QTRY_VERIFY(!frame().isVisible());
        QVERIFY(m_f->prompts().errors().isEmpty());
    }

    // Goes forward twice and back once, so the order is checked in both directions.
    void tabGoesFromTheDriveBoxToScanToTheList()
    {
        frame().DS1->setFocus();
        QTRY_VERIFY(frame().DS1->hasFocus());
        input::key(&frame(), Qt::Key_Tab);
        QVERIFY(frame().ScanButton->hasFocus());
        input::key(&frame(), Qt::Key_Tab);
        QVERIFY(frame().LLB1->hasFocus());
        input::key(&frame(), Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(frame().ScanButton->hasFocus());
        // Space on the focused Scan button scans.
        m_f->file(QStringLiteral("space.ini"), "[s]\r\n");
        pointDriveBoxAtTheFolder();
        frame().ScanButton->setFocus();
        input::key(&frame(), Qt::Key_Space);
        QTRY_COMPARE(frame().LLB1->Items().Count(), 1);
    }

    // Compares pictures of the box in three states: focused at the start, unfocused, and focused
    // again by keyboard. The focused and unfocused pictures must differ, or the match between the
    // two focused ones would prove nothing about the ring.
    void theDriveBoxThatHasTheKeyboardAtStartShowsItsFocusRing()
    {
        // A widget has the keyboard focus only in an active window, so this comes before the focus
        // check.
        QVERIFY(QTest::qWaitForWindowActive(&frame()));
        QTRY_VERIFY(frame().DS1->hasFocus());
        const QImage atStart = frame().DS1->grab().toImage();
        input::key(&frame(), Qt::Key_Tab);
        QVERIFY(frame().ScanButton->hasFocus());
        const QImage unfocused = frame().DS1->grab().toImage();
        input::key(&frame(), Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(frame().DS1->hasFocus());
        const QImage tabbedTo = frame().DS1->grab().toImage();
        QVERIFY(tabbedTo != unfocused);
        QVERIFY(atStart == tabbedTo);
    }

    // The round is drive box, list, document, and back to the drive box. It starts in the
    // document, goes once round forward, then once round backward with Shift.
    void f6GoesRoundTheDriveBoxTheListAndTheActiveDocument()
    {
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("panes.ini"), "[p]\r\n"));
        QVERIFY(doc);
        QTRY_VERIFY(doc->RE1->hasFocus());
        input::keyToFocus(Qt::Key_F6);
        QVERIFY(frame().DS1->hasFocus());
        input::keyToFocus(Qt::Key_F6);
        QVERIFY(frame().LLB1->hasFocus());
        input::keyToFocus(Qt::Key_F6);
        QVERIFY(doc->RE1->hasFocus());
        input::keyToFocus(Qt::Key_F6, Qt::ShiftModifier);
        QVERIFY(frame().LLB1->hasFocus());
        input::keyToFocus(Qt::Key_F6, Qt::ShiftModifier);
        QVERIFY(frame().DS1->hasFocus());
        input::keyToFocus(Qt::Key_F6, Qt::ShiftModifier);
        QVERIFY(doc->RE1->hasFocus());
        // Typing shows that the editor really takes keys again, and the exact text shows that no
        // F6 left anything in it.
        input::type(doc->RE1, QStringLiteral("x"));
        QCOMPARE(doc->EditorText(), QStringLiteral("x[p]\n"));
    }

    void afterMinimizeAllF6StillReachesTheList()
    {
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("small.ini"), "[s]\r\n"));
        QVERIFY(doc);
        frame().WindowMinimizeItem->trigger();
        QTRY_VERIFY(doc->isMinimized());
        input::keyToFocus(Qt::Key_F6);
        // The first F6 may land on the drive box or on the list, depending on where the focus went
        // after minimizing, so a second one is sent only if needed.
        if (!frame().LLB1->hasFocus())
            input::keyToFocus(Qt::Key_F6);
        QVERIFY(frame().LLB1->hasFocus());
        input::keyToFocus(Qt::Key_F6, Qt::ShiftModifier);
        QVERIFY(frame().DS1->hasFocus());
    }

    void downInTheListWithNothingSelectedSelectsTheFirstEntry()
    {
        m_f->file(QStringLiteral("a.ini"), "[a]\r\n");
        m_f->file(QStringLiteral("b.ini"), "[b]\r\n");
        pointDriveBoxAtTheFolder();
        input::click(frame().ScanButton);
        QCOMPARE(frame().LLB1->Items().Count(), 2);
        // The count is complete at once, but the second entry has no place on screen until its
        // batch is shown.
        QTRY_VERIFY(frame().LLB1->ItemRect(1).isValid()); // entries show in batches
        QCOMPARE(frame().LLB1->ItemIndex(), -1);
        QTRY_VERIFY(frame().ScanButton->hasFocus());
        // Reaching the list by Tab must not select anything by itself; the Down that follows has
        // to go from -1 to 0, not to 1.
        input::keyToFocus(Qt::Key_Tab);
        QVERIFY(frame().LLB1->hasFocus());
        input::keyToFocus(Qt::Key_Down);
        QCOMPARE(frame().LLB1->ItemIndex(), 0);
        input::keyToFocus(Qt::Key_Down);
        QCOMPARE(frame().LLB1->ItemIndex(), 1);
    }

    // Each row makes one kind of handler throw and gives the start of the message expected for it.
    // Rows that use the common failure expect a full stop which the thrown text lacks, so the
    // report adds it.
    void anErrorInAnyKindOfHandlerIsReportedAndTheProgramGoesOn_data()
    {
        QTest::addColumn<Trigger>("trigger");
        QTest::addColumn<QString>("error"); // how the reported message starts
        const QString failed = QStringLiteral("the handler failed.");
        QTest::newRow("menu item") << Trigger([](FrameFixture &f) {
            f.dialogs().choose(f.dir().path()); // a folder cannot be opened as a file
            f.frame().FileOpenItem->trigger();
        }) << QStringLiteral("Cannot open file ");
        // No scan has run, so the list is empty and the Open button has no entry to take.
        QTest::newRow("toolbar button") << Trigger([](FrameFixture &f) { input::click(f.frame().OpenBtn); })
                                        << QStringLiteral("List index out of bounds.");
        // Making a new document window changes the active form, which calls the failing handler.
        QTest::newRow("signal") << Trigger([](FrameFixture &f) {
            platform::Screen::instance().OnActiveFormChange = [](QObject *) { fail(); };
            f.frame().NewEditForm();
        }) << failed;
        // The timer belongs to the frame and fires from the event loop, so its error arises
        // outside any call made by the test. A single-shot timer turns inactive once it fires.
        QTest::newRow("timer") << Trigger([](FrameFixture &f) {
            auto *timer = new QTimer(&f.frame());
            timer->setSingleShot(true);
            platform::bind(timer, &QTimer::timeout, &f.frame(), [] { fail(); });
            timer->start(0);
            QTRY_VERIFY(!timer->isActive()); // it has fired, and its handler has run
        }) << failed;
        QTest::newRow("event filter") << Trigger([](FrameFixture &f) {
            platform::FormMouseMove::of(&f.frame())->OnMouseMove = [](QObject *, Qt::KeyboardModifiers, int, int) {
                fail();
            };
            // No document is open, so the moves reach the bare client area.
            QWidget *bare = f.frame().ClientWindow()->viewport();
            input::move(bare, QPoint(200, 200));
            input::move(bare, QPoint(210, 205));
        }) << failed;
        QTest::newRow("paint chain") << Trigger([](FrameFixture &f) {
            QWidget *viewport = f.frame().ClientWindow()->viewport();
            platform::WindowProcChain::of(viewport)->SetWindowLong(
                platform::MakeObjectInstance([](platform::TMessage &) -> qintptr { fail(); }));
            // Paints at once instead of queueing the work, so the replaced window procedure runs
            // within this call.
            viewport->repaint();
        }) << failed;
        QTest::newRow("component event") << Trigger([](FrameFixture &f) {
            f.frame().ScanLed->OnClick = [](QObject *) { fail(); };
            input::click(f.frame().ScanLed);
        }) << failed;
        QTest::newRow("hint") << Trigger([](FrameFixture &) {
            platform::Application::instance().OnHint = [](QObject *) { fail(); };
            platform::Application::instance().setHint(QStringLiteral("a hint of its own"));
        }) << failed;
    }

    // Runs the row's trigger, waits for the report, then runs an ordinary scan to show that the
    // frame still works.
    void anErrorInAnyKindOfHandlerIsReportedAndTheProgramGoesOn()
    {
        QFETCH(Trigger, trigger);
        QFETCH(QString, error);
        trigger(*m_f);
        QTRY_VERIFY(!m_f->prompts().errors().isEmpty());
        // Only the start is compared, because a message such as the one for a file that cannot be
        // opened goes on with more text. On failure the real message is printed.
        QVERIFY2(m_f->prompts().errors().first().startsWith(error), qPrintable(m_f->prompts().errors().first()));
        // The program goes on: the frame still answers a command.
        m_f->file(QStringLiteral("after.ini"), "[a]\r\n");
        pointDriveBoxAtTheFolder();
        frame().ScanCommand->trigger();
        // No row writes an INI file to the folder, so after.ini is the only one to find.
        QCOMPARE(frame().LLB1->Items().Count(), 1);
        QVERIFY(frame().isVisible());
    }
};

QTEST_MAIN(CommandsTest)
#include "tst_commands.moc"
