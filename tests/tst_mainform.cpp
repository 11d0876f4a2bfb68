// The main frame and its document windows, driven for real on the offscreen platform.
#include "FrameFixture.h"
#include "MenuFit.h"
#include "WindowInput.h"
#include "platform/Application.h"
#include "platform/Printing.h"
#include "platform/SimpleStatusBar.h"
#include "platform/SpeedButton.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QScreen>
#include <QStyleOptionTitleBar>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using platform::Answer;

namespace {

// The titles keep their mnemonic ampersands, so expected lists have to be written with them.
QStringList menuTitles(QMenuBar *bar)
{
    QStringList titles;
    for (QAction *a : bar->actions())
        titles.append(a->text());
    return titles;
}

// A separator is listed as "-", which lets one comparison cover the grouping as well as the items.
QStringList itemTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *a : menu->actions())
        texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// The title must match exactly, ampersand included. The result is null when no title matches, and
// itemTexts must not be given that.
QMenu *barMenu(QMenuBar *bar, const QString &title)
{
    for (QAction *a : bar->actions()) {
        if (a->text() == title)
            return a->menu();
    }
    return nullptr;
}

// The centre of a button on a document window's title bar, in the window's coordinates.
QPoint titleBarButton(QMdiSubWindow *window, QStyle::SubControl button)
{
    // Rebuilds the option a style needs to lay out a title bar, then asks the style where the
    // button is. The answer depends on the window's size, flags and state, so it has to be worked
    // out again after each minimise or restore.
    QStyleOptionTitleBar option;
    option.initFrom(window);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = window->windowFlags();
    option.titleBarState = int(window->windowState());
    const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    const int height = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window);
    // The bar begins inside the frame on the left, right and top, and its height is reduced by the
    // same border.
    option.rect = QRect(border, border, window->width() - 2 * border, height - border);
    return window->style()->subControlRect(QStyle::CC_TitleBar, &option, button, window).center();
}

} // namespace

// Each test gets a new FrameFixture from init, with scripted prompts and file dialogs in place of
// real ones, and cleanup takes it down again. Tests write files through the fixture, open them in
// document windows, act through menu items, handlers or synthetic input, and compare the editor
// text, the bytes on disk and the prompts that were recorded. An answer or a file choice must be
// scripted before the action that asks for it, because the question comes up inside that action.
class MainFormTest : public QObject
{
    Q_OBJECT

private:
    // The shared frame fixture; the frame, prompts and dialogs under short names.
    std::unique_ptr<FrameFixture> m_f;
    // This and the two pointers below belong to the fixture; init sets them and they dangle after
    // cleanup.
    TMainForm *m_frame = nullptr;
    ScriptedPrompts *m_prompts = nullptr;
    ScriptedFileDialogs *m_dialogs = nullptr;

    QString file(const QString &name, const QByteArray &bytes) { return m_f->file(name, bytes); }
    TEditForm *open(const QString &path) { return m_f->open(path); }

    // Collects the commands that make sense only with a document open. A list lets a test ask
    // about them together: no true in it means that each is disabled, no false that each is
    // enabled. A new command of this kind has to be added here to be covered.
    QList<bool> documentCommandStates() const
    {
        TMainForm &f = *m_frame;
        return {f.FileCloseItem->isEnabled(),  f.FileSaveItem->isEnabled(),      f.FileSaveAsItem->isEnabled(),
                f.CutItem->isEnabled(),        f.CopyItem->isEnabled(),          f.PasteItem->isEnabled(),
                f.Selectall1->isEnabled(),     f.SaveBtn->isEnabled(),           f.CutBtn->isEnabled(),
                f.CopyBtn->isEnabled(),        f.PasteBtn->isEnabled(),          f.WindowCascadeItem->isEnabled(),
                f.WindowTileItem->isEnabled(), f.WindowArrangeItem->isEnabled(), f.WindowMinimizeItem->isEnabled(),
                f.CloseAll1->isEnabled()};
    }

    // The counterpart of documentCommandStates: commands that need no document and must stay
    // enabled throughout.
    QList<bool> alwaysEnabledStates() const
    {
        TMainForm &f = *m_frame;
        return {f.FileOpenItem->isEnabled(), f.FileExitItem->isEnabled(), f.HelpAboutItem->isEnabled(),
                f.OpenBtn->isEnabled(), f.ExitBtn->isEnabled()};
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<FrameFixture>();
        m_frame = &m_f->frame();
        m_prompts = &m_f->prompts();
        m_dialogs = &m_f->dialogs();
        // Focus and shortcuts work only in the active window, so no test may start before the
        // frame is active.
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
    }

    void cleanup()
    {
        // Goes first, so that the check for visible windows below sees what is left after the
        // frame is gone.
        m_f.reset();
        // The print target is a setting outside the fixture. Resetting it here keeps it out of the
        // next test even when the printing test stops halfway.
        platform::setPrintToFile(QString());
        QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                             [](QWidget *w) { return w->isVisible(); }));
    }

    void startsWithDocumentCommandsDisabledAndAnEmptyStatusLine()
    {
        QCOMPARE(m_frame->windowTitle(), QStringLiteral("Quenvar"));
        QCOMPARE(m_frame->SB1->SimpleText(), QString());
        QVERIFY(!documentCommandStates().contains(true));
        QVERIFY(!alwaysEnabledStates().contains(false));
        QCOMPARE(m_frame->OpenBtn->toolTip(), QStringLiteral("Open"));
        QCOMPARE(m_frame->ExitBtn->toolTip(), QStringLiteral("Exit"));
    }

    void documentCommandsFollowWhetherADocumentWindowExists()
    {
        TEditForm *doc = open(file(QStringLiteral("a.ini"), "[a]\r\n"));
        QVERIFY(doc);
        // The commands may be updated from the event loop after the window opens, so the state is
        // polled.
        QTRY_VERIFY(!documentCommandStates().contains(false));

        doc->close();
        // A closed document leaves the frame's count through the event loop; only then can the
        // commands be expected to be off.
        QTRY_COMPARE(m_frame->MDIChildCount(), 0);
        QTRY_VERIFY(!documentCommandStates().contains(true));
        QVERIFY(!alwaysEnabledStates().contains(false));
    }

    void menuBarMergesTheActiveDocumentsMenus()
    {
        QCOMPARE(menuTitles(m_frame->MainMenu1), QStringList({QStringLiteral("&File"), QStringLiteral("&Edit"),
                                                              QStringLiteral("&Window"), QStringLiteral("&Help")}));
        QCOMPARE(itemTexts(barMenu(m_frame->MainMenu1, QStringLiteral("&File"))),
                 QStringList({QStringLiteral("&Open"), QStringLiteral("&Close"), QStringLiteral("&Save"),
                              QStringLiteral("Save &As..."), QStringLiteral("-"), QStringLiteral("E&xit")}));

        TEditForm *doc = open(file(QStringLiteral("m.ini"), "[m]\r\n"));
        QVERIFY(doc);
        // The frame's and the document's menus are both titled "&File", so only the identity of
        // the action tells when the merge has happened.
        QTRY_COMPARE(m_frame->MainMenu1->actions().first(), doc->File1->menuAction());
        QCOMPARE(menuTitles(m_frame->MainMenu1),
                 QStringList({QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("F&ind"),
                              QStringLiteral("&Window"), QStringLiteral("&Help")}));
        // The document's File menu replaces the frame's as a whole instead of being mixed into it:
        // Open and Exit are not in this list.
        QCOMPARE(itemTexts(barMenu(m_frame->MainMenu1, QStringLiteral("&File"))),
                 QStringList({QStringLiteral("&Close"), QStringLiteral("&Save"), QStringLiteral("Save &As"),
                              QStringLiteral("-"), QStringLiteral("Print")}));

        doc->close();
        // Once the document has gone, the frame's own File menu must be back in first place.
        QTRY_COMPARE(m_frame->MainMenu1->actions().first(), m_frame->File1->menuAction());
    }

    void statusLineFollowsTheHighlightedMenuItem()
    {
        QMenu *menu = m_frame->File1;
        // popup returns at once, unlike exec, so the test can go on to highlight items itself.
        menu->popup(m_frame->mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        menu->setActiveAction(m_frame->FileOpenItem);
        QTRY_COMPARE(m_frame->SB1->SimpleText(), QStringLiteral("Open an existing file"));
        menu->setActiveAction(m_frame->FileExitItem);
        QTRY_COMPARE(m_frame->SB1->SimpleText(), QStringLiteral("Exit the application"));
        menu->hide();
        // Closing the menu must take the last hint away with it.
        QTRY_COMPARE(m_frame->SB1->SimpleText(), QString());
    }

    void aMenuOpenedWithItsAltKeyShowsItsFirstItemsHintAtOnce()
    {
        // The pointer rests where the menu comes up; on X its opening moves the pointer's
        // window, and the crossing must not take the item's hint away.
        input::move(m_frame, m_frame->MainMenu1->mapTo(m_frame, QPoint(20, m_frame->MainMenu1->height() + 20)));
        input::key(m_frame, Qt::Key_F, Qt::AltModifier);
        QMenu *menu = m_frame->File1;
        QTRY_VERIFY(menu->isVisible());
        // Opened by key, the menu has its first item highlighted from the start, without any arrow
        // key.
        QCOMPARE(menu->activeAction(), m_frame->FileOpenItem);
        QTRY_COMPARE(m_frame->SB1->SimpleText(), QStringLiteral("Open an existing file"));
        // A move from there goes on as before.
        input::keyToFocus(Qt::Key_Up);
        // Up from the first item wraps round to the last one, which is Exit.
        QTRY_COMPARE(m_frame->SB1->SimpleText(), QStringLiteral("Exit the application"));
        input::keyToFocus(Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
    }

    void pointingAtADisabledMenuItemShowsItsHint()
    {
        // With no document open Save is disabled, and the rest of the test depends on that.
        QVERIFY(!m_frame->FileSaveItem->isEnabled());
        QMenuBar *bar = m_frame->MainMenu1;
        // The click goes to the frame's native window, so the title's centre is translated from
        // menu bar to frame coordinates.
        const QPoint title = bar->mapTo(m_frame, bar->actionGeometry(m_frame->File1->menuAction()).center());
        QTest::mouseClick(m_frame->windowHandle(), Qt::LeftButton, {}, title);
        QMenu *menu = m_frame->File1;
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // The pointer travels down the menu, from Open to the disabled Save.
        const QPoint open = menu->actionGeometry(m_frame->FileOpenItem).center();
        const QPoint save = menu->actionGeometry(m_frame->FileSaveItem).center();
        // Steps of two pixels pass over the items in between as a hand would. The last step ends
        // on Save's centre or one pixel above it, which is inside the item either way.
        for (int y = open.y(); y <= save.y(); y += 2)
            QTest::mouseMove(menu->windowHandle(), QPoint(open.x(), y));
        QTRY_COMPARE(m_frame->SB1->SimpleText(), QStringLiteral("Save current file"));
        QTest::mouseMove(menu->windowHandle(), open);
        QTRY_COMPARE(m_frame->SB1->SimpleText(), QStringLiteral("Open an existing file"));
        QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
    }

    void restingOnAToolbarButtonEmptiesTheStatusLine()
    {
        // The line and the application's hint both start with text, so an empty line at the end
        // can only come from the move onto the button.
        m_frame->SB1->setSimpleText(QStringLiteral("something"));
        platform::Application::instance().setHint(QStringLiteral("something"));
        // Relative to the button, this point lies 30 pixels to its left, so the next move really
        // enters it.
        input::move(m_frame->ExitBtn, QPoint(-30, 10));
        input::move(m_frame->ExitBtn, input::centre(m_frame->ExitBtn));
        QTRY_COMPARE(m_frame->SB1->SimpleText(), QString());
    }

    void cutAndPasteMarkTheDocumentModifiedAndCopyDoesNot()
    {
        TEditForm *doc = open(file(QStringLiteral("c.ini"), "[c]\r\nk=v\r\n"));
        QVERIFY(doc);
        // An unchanged document shows a single space here, while a window whose file could not be
        // opened shows an empty string.
        QCOMPARE(doc->ESB1->SimpleText(), QStringLiteral(" "));

        m_frame->CopyItem->trigger();
        QVERIFY(!doc->IsModified());

        // The command itself marks the document: with no selection the text stays the same and the
        // flag is set all the same.
        m_frame->CutItem->trigger(); // nothing selected
        QVERIFY(doc->IsModified());
        QCOMPARE(doc->ESB1->SimpleText(), QStringLiteral("Modified"));
        QCOMPARE(doc->EditorText(), QStringLiteral("[c]\nk=v\n"));

        // Saving clears the flag, so the paste below has to set it anew.
        doc->SaveFile();
        QVERIFY(!doc->IsModified());
        QGuiApplication::clipboard()->clear();
        m_frame->PasteItem->trigger(); // empty clipboard
        QVERIFY(doc->IsModified());
        QCOMPARE(doc->EditorText(), QStringLiteral("[c]\nk=v\n"));

        // A round trip through the clipboard: cutting everything empties the editor, and pasting
        // brings back the same text, with plain line feeds inside the editor.
        m_frame->Selectall1->trigger();
        m_frame->CutItem->trigger();
        QCOMPARE(doc->EditorText(), QString());
        m_frame->PasteItem->trigger();
        QCOMPARE(doc->EditorText(), QStringLiteral("[c]\nk=v\n"));
    }

    void typingThenUndoingLeavesTheDocumentModified()
    {
        TEditForm *doc = open(file(QStringLiteral("u.ini"), "[u]\r\n"));
        QVERIFY(doc);
        // The key press is meant for the editor, so it must hold the focus first.
        QTRY_VERIFY(doc->RE1->hasFocus());
        input::key(doc->RE1, Qt::Key_X);
        QVERIFY(doc->IsModified());
        doc->RE1->undo();
        QCOMPARE(doc->EditorText(), QStringLiteral("[u]\n"));
        // Undo restores the text but not the flag: modified means that something was done since
        // the last save, not that the text differs.
        QVERIFY(doc->IsModified());
    }

    void saveWritesCrLfAndSaveAsLeavesTheOldFileAlone()
    {
        const QString oldPath = file(QStringLiteral("old.ini"), "[a]\nx=1\n");
        TEditForm *doc = open(oldPath);
        QVERIFY(doc);
        doc->Save1Click(doc);
        // The file was written with bare line feeds, so the carriage returns can only come from
        // saving.
        QCOMPARE(readBytes(QFile::encodeName(oldPath)), QByteArray("[a]\r\nx=1\r\n"));

        doc->RE1->appendPlainText(QStringLiteral("y=2"));
        const QString newPath = m_f->dir().filePath(QStringLiteral("new.ini"));
        m_dialogs->choose(newPath);
        doc->SaveAs1->trigger();
        QCOMPARE(doc->windowTitle(), newPath);
        QCOMPARE(doc->DocumentName(), newPath);
        QVERIFY(!doc->IsModified());
        // The loaded text ends with a line break and so has an empty last paragraph.
        // appendPlainText puts "y=2" in a new paragraph after it, which accounts for the blank
        // line.
        QCOMPARE(readBytes(QFile::encodeName(newPath)), QByteArray("[a]\r\nx=1\r\n\r\ny=2"));
        QCOMPARE(readBytes(QFile::encodeName(oldPath)), QByteArray("[a]\r\nx=1\r\n"));

        m_dialogs->cancel();
        // Cancelling the dialog must leave the document under the name it already has.
        m_frame->FileSaveAsItemClick(m_frame);
        QCOMPARE(doc->DocumentName(), newPath);
    }

    void aMissingFileLeavesAnEmptyWindowBehindTheError()
    {
        const QString missing = m_f->dir().filePath(QStringLiteral("gone.ini"));
        TEditForm *doc = open(missing);
        QVERIFY(doc);
        // Comparing the whole list also shows that the failure is reported exactly once.
        QCOMPARE(m_prompts->errors(), QStringList(QStringLiteral("Cannot open file %1.").arg(missing)));
        QCOMPARE(m_prompts->asked().first().caption, QStringLiteral("Quenvar"));
        QCOMPARE(doc->windowTitle(), QStringLiteral("INI File"));
        QCOMPARE(doc->EditorText(), QString());
        QCOMPARE(doc->ESB1->SimpleText(), QString());
        QVERIFY(!doc->IsModified());
        // The title falls back to a default, but the wanted path is kept, which is how the save
        // below can create the file.
        QCOMPARE(doc->DocumentName(), missing);

        doc->SaveFile(); // creates the file with the editor's text
        QCOMPARE(readBytes(QFile::encodeName(missing)), QByteArray());
    }

    void theCloseQuestionAlwaysAsks_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QByteArray>("onDisk");
        // Saving writes CR LF, while the original has a bare line feed. The line ends therefore
        // show whether the file was written, even apart from the added text.
        QTest::newRow("Yes saves and closes") << Answer::Yes << true << QByteArray("[q]\r\n\r\nedited");
        QTest::newRow("No closes without saving") << Answer::No << true << QByteArray("[q]\n");
        QTest::newRow("Cancel keeps the window") << Answer::Cancel << false << QByteArray("[q]\n");
    }

    void theCloseQuestionAlwaysAsks()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, closed);
        QFETCH(QByteArray, onDisk);
        const QString path = file(QStringLiteral("q.ini"), "[q]\n");
        TEditForm *doc = open(path);
        QVERIFY(doc);
        // The window is destroyed when it closes, so only a guarded pointer can be asked
        // afterwards whether it still exists.
        QPointer<TEditForm> alive(doc);
        doc->RE1->appendPlainText(QStringLiteral("edited"));

        m_prompts->answer(answer);
        doc->Close1->trigger();
        QCOMPARE(m_prompts->texts(), QStringList(QStringLiteral("Save changes to %1?").arg(path)));
        QCOMPARE(m_prompts->asked().first().caption, QStringLiteral("Please Confirm"));
        QCOMPARE(m_prompts->asked().first().defaultAnswer, Answer::Yes);
        QCOMPARE(m_prompts->asked().first().icon, platform::Icon::None);
        // Gives a deferred deletion the chance to run. The Cancel row needs the wait as well, or
        // its window would pass the check merely because nothing had happened yet.
        QTest::qWait(1);
        QCOMPARE(alive.isNull(), closed);
        QCOMPARE(readBytes(QFile::encodeName(path)), onDisk);
    }

    void theCloseQuestionAsksAboutAnUnchangedDocumentToo()
    {
        TEditForm *doc = open(file(QStringLiteral("same.ini"), "[s]\n"));
        QVERIFY(doc);
        // Cancel keeps the window open, so the test looks at the question alone.
        m_prompts->answer(Answer::Cancel);
        doc->Close1->trigger();
        QCOMPARE(m_prompts->asked().size(), 1);
    }

    void theCloseBoxClosesAModifiedDocumentWithoutAsking()
    {
        const QString path = file(QStringLiteral("box.ini"), "[b]\n");
        TEditForm *doc = open(path);
        QVERIFY(doc);
        doc->RE1->appendPlainText(QStringLiteral("lost"));
        QPointer<TEditForm> alive(doc);
        // close on the window is the path of its close box and not that of the File menu's Close:
        // the edit is dropped with no question and the file stays as it was.
        doc->close();
        QTRY_VERIFY(alive.isNull());
        QVERIFY(m_prompts->asked().isEmpty());
        QCOMPARE(readBytes(QFile::encodeName(path)), QByteArray("[b]\n"));
    }

    // Ctrl+W is the document's File > Close; Ctrl+F4 is the platform's key for an MDI child's
    // close box.
    void theClosingKeysActAsCloseAndAsTheCloseBox_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("asks");
        QTest::newRow("Ctrl+W asks") << int(Qt::Key_W) << true;
        QTest::newRow("Ctrl+F4 closes without asking") << int(Qt::Key_F4) << false;
    }

    void theClosingKeysActAsCloseAndAsTheCloseBox()
    {
        QFETCH(int, key);
        QFETCH(bool, asks);
        const QString path = file(QStringLiteral("keys.ini"), "[k]\n");
        TEditForm *doc = open(path);
        QVERIFY(doc);
        QTRY_VERIFY(doc->RE1->hasFocus());
        input::type(doc->RE1, QStringLiteral("x"));
        QVERIFY(doc->IsModified());
        QPointer<TEditForm> alive(doc);
        // Set for both rows, though only Ctrl+W uses it. In the Ctrl+F4 row a question would be
        // answered too, but it would show up in the recorded texts.
        m_prompts->answer(Answer::No);
        input::key(doc->RE1, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(m_prompts->texts(),
                 asks ? QStringList(QStringLiteral("Save changes to %1?").arg(path)) : QStringList());
        QTRY_VERIFY(alive.isNull());
        // Answering No and closing by the close box come to the same end: the typed letter never
        // reaches the file.
        QCOMPARE(readBytes(QFile::encodeName(path)), QByteArray("[k]\n"));
        QVERIFY(m_prompts->errors().isEmpty());
    }

    void theDocumentsCloseShowsItsKey()
    {
        TEditForm *doc = open(file(QStringLiteral("shown.ini"), "[s]\n"));
        QVERIFY(doc);
        QCOMPARE(doc->Close1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
        QStringList systemKeys;
        for (QAction *item : doc->systemMenu()->actions()) {
            if (!item->shortcut().isEmpty())
                systemKeys.append(item->text() + QLatin1Char(' ') + item->shortcut().toString());
        }
        // Only one system menu item may have a key. If Ctrl+W were also set here, Qt would find
        // the shortcut ambiguous and run neither action.
        QCOMPARE(systemKeys, QStringList(QStringLiteral("&Close Ctrl+F4")));
    }

    void theSameFileOpensInTwoIndependentWindows()
    {
        const QString path = file(QStringLiteral("twice.ini"), "[t]\n");
        TEditForm *first = open(path);
        TEditForm *second = open(path);
        QVERIFY(first && second && first != second);
        QCOMPARE(m_frame->MDIChildCount(), 2);
        // Children are numbered from the most recent one, so the window opened last has index 0.
        QCOMPARE(m_frame->MDIChildren(0), second);
        QCOMPARE(m_frame->MDIChildren(1), first);
        second->RE1->setPlainText(QStringLiteral("second"));
        second->SaveFile();
        // The windows share a path but no text: saving one leaves the other with what it loaded.
        QCOMPARE(first->EditorText(), QStringLiteral("[t]\n"));
        QCOMPARE(readBytes(QFile::encodeName(path)), QByteArray("second"));
    }

    void aNameThatIsNotUtf8IsOpenedEditedAndSaved()
    {
        // A lone E9 byte is "é" in Latin-1 but not valid UTF-8, so this name cannot be decoded as
        // UTF-8.
        const QByteArray native = QFile::encodeName(m_f->dir().path()) + "/r\xE9sum\xE9.ini";
        writeBytes(native, "[r]\r\n");
        // The window is made by hand and given a native path, because the open helper takes a
        // QString, which cannot carry such bytes faithfully.
        TEditForm *doc = m_frame->NewEditForm();
        doc->OpenFile(platform::FilePath::fromNative(native));
        // In the title each undecodable byte appears as a backslash escape, while the save below
        // still reaches the original name.
        QCOMPARE(doc->windowTitle(), m_f->dir().path() + QStringLiteral("/r\\xe9sum\\xe9.ini"));
        doc->RE1->appendPlainText(QStringLiteral("k=1"));
        doc->SaveFile();
        QCOMPARE(readBytes(native), QByteArray("[r]\r\n\r\nk=1"));
        ::unlink(native.constData());
    }

    void textTheEncodingCannotHoldIsNeverReplacedSilently()
    {
        const QString path = file(QStringLiteral("ansi.ini"), "k=caf\xE9\r\n");
        // The E9 byte is not valid UTF-8 at this place, so the file has to be read in a
        // single-byte encoding.
        TEditForm *doc = open(path);
        QVERIFY(doc);
        // The snowman, U+2603, has no place in that encoding, so saving has to ask first.
        doc->RE1->appendPlainText(QStringLiteral("snow=\u2603"));

        // No must change nothing: the bytes stay, the document remains modified, and no error is
        // reported on top.
        m_prompts->answer(Answer::No);
        doc->Save1->trigger();
        QVERIFY(doc->IsModified());
        QCOMPARE(readBytes(QFile::encodeName(path)), QByteArray("k=caf\xE9\r\n"));
        QVERIFY(m_prompts->errors().isEmpty());

        m_prompts->answer(Answer::Yes);
        doc->Save1->trigger();
        QVERIFY(!doc->IsModified());
        // Yes converts the whole file, not just the new line: "é" goes from E9 to C3 A9 and the
        // snowman becomes E2 98 83.
        QCOMPARE(readBytes(QFile::encodeName(path)), QByteArray("k=caf\xC3\xA9\r\n\r\nsnow=\xE2\x98\x83"));
    }

    void printingSendsTheTextToOneJobTitledWithThePath()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        TEditForm *doc = open(file(QStringLiteral("print.ini"), "[Printed]\r\nkey=value\r\n"));
        QVERIFY(doc);
        const QString pdf = m_f->dir().filePath(QStringLiteral("out.pdf"));
        // Sends the job to a PDF file, so no printer is needed and the result can be read back.
        platform::setPrintToFile(pdf);
        doc->Print1->trigger();
        QVERIFY(m_prompts->errors().isEmpty());
        QByteArray text;
        // The dash makes pdftotext write to its standard output, which runCommand collects in
        // text.
        QCOMPARE(runCommand(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &text), 0);
        QVERIFY2(text.contains("[Printed]") && text.contains("key=value"), text.constData());
        QByteArray info;
        runCommand(QStringLiteral("pdfinfo"), {pdf}, &info);
        // The job's title ends up in the PDF's information, where the document's file name must be
        // found.
        QVERIFY2(info.contains("print.ini"), info.constData());
    }

    void printingWithoutAPrinterIsAClearError()
    {
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a default printer; the test would print on it");
        const QString path = file(QStringLiteral("noprinter.ini"), "[p]\r\n");
        TEditForm *doc = open(path);
        QVERIFY(doc);
        doc->Print1->trigger();
        QCOMPARE(m_prompts->errors(),
                 QStringList(QStringLiteral("No printer is available for printing %1.").arg(path)));
    }

    void minimizeAllThenArrangeIconsLinesThemUpAtTheBottom()
    {
        QList<TEditForm *> docs;
        for (int i = 0; i < 3; ++i)
            docs.append(open(file(QStringLiteral("w%1.ini").arg(i), "[w]\n")));
        // One window is minimised beforehand, so the command also meets a window that needs no
        // change.
        docs.first()->showMinimized();
        m_frame->WindowMinimizeItem->trigger();
        for (TEditForm *doc : docs)
            QVERIFY(doc->isMinimized());
        m_frame->WindowArrangeItem->trigger();
        const int bottom = m_frame->ClientWindow()->viewport()->height();
        QSet<int> lefts;
        for (TEditForm *doc : docs) {
            // QRect's bottom is y + height - 1, so one is added to compare it with the height of
            // the area.
            QCOMPARE(doc->geometry().bottom() + 1, bottom);
            lefts.insert(doc->x());
        }
        // Three different left edges mean that no two windows lie in the same place.
        QCOMPARE(lefts.size(), 3);
    }

    void aMinimisedDocumentWindowShowsTheFilesNameAndTheWholePathOnceRestored()
    {
        QVERIFY(QDir(m_f->dir().path()).mkpath(QStringLiteral("a/rather/long/folder/name/that/all/paths/share")));
        const QString path = file(QStringLiteral("a/rather/long/folder/name/that/all/paths/share/mine.ini"), "[m]\n");
        TEditForm *doc = open(path);
        QVERIFY(doc);
        QCOMPARE(doc->windowTitle(), path);

        input::move(doc, titleBarButton(doc, QStyle::SC_TitleBarMinButton));
        input::click(doc, titleBarButton(doc, QStyle::SC_TitleBarMinButton));
        QVERIFY(doc->isMinimized());
        // The title is shortened only for display; Caption and DocumentName go on giving the whole
        // path.
        QCOMPARE(doc->windowTitle(), QStringLiteral("mine.ini"));
        QCOMPARE(doc->Caption(), path);
        QCOMPARE(doc->DocumentName(), path);

        // Minimising moved and changed the buttons, so the position is worked out again, this time
        // for the one that restores.
        input::move(doc, titleBarButton(doc, QStyle::SC_TitleBarNormalButton));
        input::click(doc, titleBarButton(doc, QStyle::SC_TitleBarNormalButton));
        QVERIFY(!doc->isMinimized());
        QCOMPARE(doc->windowTitle(), path);

        // A new name given while minimised shows at once, and whole once restored.
        doc->showMinimized();
        const QString other = m_f->dir().filePath(QStringLiteral("other.ini"));
        doc->SetFileName(other);
        QCOMPARE(doc->windowTitle(), QStringLiteral("other.ini"));
        doc->showNormal();
        QCOMPARE(doc->windowTitle(), other);
    }

    void theWindowMenuListsTheDocumentsAndActivatesTheChosenOne()
    {
        TEditForm *first = open(file(QStringLiteral("one.ini"), "[1]\n"));
        TEditForm *second = open(file(QStringLiteral("two.ini"), "[2]\n"));
        QCOMPARE(m_frame->ActiveMDIChild(), second);
        // Emitted by hand to make the menu build its list of documents without being shown.
        Q_EMIT m_frame->Window1->aboutToShow();
        QAction *entry = nullptr;
        for (QAction *a : m_frame->Window1->actions()) {
            // An entry has a number in front of the title, so only its end is compared.
            if (a->text().endsWith(first->windowTitle()))
                entry = a;
        }
        QVERIFY(entry);
        QVERIFY(!entry->isChecked());
        entry->trigger();
        QCOMPARE(m_frame->ActiveMDIChild(), first);
        Q_EMIT m_frame->Window1->aboutToShow(); // rebuilt, not appended to
        // The last 2 stands for the two documents. The signal has now been sent twice, and a menu
        // that kept its old entries would be longer.
        QCOMPARE(m_frame->Window1->actions().size(), 5 + 1 + 2);
    }

    void aLongPathIsShortenedInTheWindowMenuAndShownWholeInItsHint()
    {
        QString folder = m_f->dir().path();
        // Each pass adds a slash and 100 letters, so the path outgrows 700 characters while no
        // single folder name gets too long for the file system.
        while (folder.size() < 700) {
            folder += QLatin1Char('/') + QString(100, QLatin1Char('d'));
            QVERIFY(QDir().mkpath(folder));
        }
        const QString path = folder + QStringLiteral("/long&name.ini");
        writeBytes(QFile::encodeName(path), "[l]\n");
        TEditForm *doc = open(path);
        QVERIFY(doc);
        QCOMPARE(doc->Caption(), path);
        QMenuBar *bar = m_frame->menuBar();
        // A real click, because the fit of the menu can be judged only once it is laid out on the
        // screen.
        input::click(bar, bar->actionGeometry(m_frame->Window1->menuAction()).center());
        QTRY_VERIFY(m_frame->Window1->isVisible());
        // An empty result stands for a menu with nothing that fails to fit.
        QCOMPARE(menufit::misfit(m_frame->Window1), QString());
        QVERIFY(m_frame->Window1->width() <= m_frame->screen()->availableGeometry().width() / 2);
        QAction *entry = m_frame->Window1->actions().last();
        // The start and the file name are both kept, so the shortening takes place in the middle
        // of the path.
        QVERIFY(entry->text().startsWith(QStringLiteral("&1 ") + path.left(10)));
        // A single ampersand would mark a mnemonic and vanish from the text, so the one in the
        // file name has to be doubled.
        QVERIFY(entry->text().endsWith(QStringLiteral("long&&name.ini")));
        input::move(m_frame->Window1, m_frame->Window1->actionGeometry(entry).center());
        QTRY_COMPARE(m_frame->SB1->SimpleText(), path);
        m_frame->Window1->close();
    }

    void tileStacksTheWindowsAndCascadeOverlapsThem()
    {
        QList<TEditForm *> docs;
        for (int i = 0; i < 3; ++i)
            docs.append(open(file(QStringLiteral("t%1.ini").arg(i), "[t]\n")));
        m_frame->WindowTileItem->trigger();
        const int width = m_frame->ClientWindow()->viewport()->width();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(docs[i]->width(), width);
            // Each window starts exactly where the one above it ends, in the order of opening,
            // with neither gap nor overlap.
            if (i > 0)
                QCOMPARE(docs[i]->y(), docs[i - 1]->y() + docs[i - 1]->height());
        }
        m_frame->WindowCascadeItem->trigger();
        // A cascade shifts each window to the right and down, so that the title bar beneath stays
        // in reach.
        QVERIFY(docs[1]->x() > docs[0]->x() && docs[1]->y() > docs[0]->y());
    }
};

QTEST_MAIN(MainFormTest)
#include "tst_mainform.moc"
