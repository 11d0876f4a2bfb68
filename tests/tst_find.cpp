// The Find menu: the section items a file gives, where choosing one puts the caret, and
// Find Next searching forward from the selection.
#include "FrameFixture.h"
#include "MenuFit.h"
#include "WindowInput.h"
#include "platform/FindDialog.h"
#include "platform/SimpleStatusBar.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Every section item, made now where its menu has not been shown.
QList<QAction *> allItems(TEditForm *doc)
{
    QList<QAction *> items;
    for (qsizetype i = 0; i < doc->sectionCaptions().size(); ++i)
        items.append(doc->sectionItem(i));
    return items;
}

// Stands for the menu as a list of strings that QCOMPARE can print. The separator test comes
// first, so a section named "-" reads as "<separator>"; for the others the data is read rather
// than the text, since the data holds the raw section name.
QStringList captions(TEditForm *doc)
{
    QStringList out;
    for (QAction *item : allItems(doc))
        out.append(item->isSeparator() ? QStringLiteral("<separator>") : item->data().toString());
    return out;
}

// Counts in editor positions, not file bytes: a line break is one position although the files are
// written with "\r\n". In "x=1\r\n[A&B]" the break is position 3, the bracket 4 and the A 5.
int caret(TEditForm *doc)
{
    return doc->RE1->textCursor().position();
}
// Qt gives line breaks in selectedText() as U+2029 rather than "\n", so this compares simply with
// matches that stay within one line.
QString selected(TEditForm *doc)
{
    return doc->RE1->textCursor().selectedText();
}

// count headers "[S0]", "[S1]", ... each followed by a key line.
QByteArray numberedHeaders(int count)
{
    // The names count upwards, which the caret tests rely on: "S1" is also part of "S10", but the
    // header with the lower number comes first, so the first occurrence of a name is its own
    // header.
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "[S" + QByteArray::number(i) + "]\r\nkey=value\r\n";
    return text;
}

// With equal captions the first one is taken. A caption that is not in the list passes -1 on, so a
// caller that is not sure of the caption verifies the pointer before using it.
QAction *sectionItem(TEditForm *doc, const QString &caption)
{
    return doc->sectionItem(doc->sectionCaptions().indexOf(caption));
}

} // namespace

// QtTest runs each private slot as a test, except init, cleanup and the slots ending in _data.
// Those fill a table, and the test of the same name then runs once for each of its rows.
class FindTest : public QObject
{
    Q_OBJECT

private:
    // Made anew for each test and each data row, so beeps are counted from zero and no document
    // pointer may be kept from one test to the next.
    std::unique_ptr<FrameFixture> m_f;

    TEditForm *openText(const QByteArray &text)
    {
        // The counter gives each call its own file name, also within one test: two calls in a row
        // open two files, such as f1.ini and f2.ini, not the same one twice.
        static int n = 0;
        return m_f->open(m_f->file(QStringLiteral("f%1.ini").arg(++n), text));
    }
    void findNext(TEditForm *doc, const QString &what)
    {
        // The order matters: the button is disabled while the search box is empty, and click()
        // does nothing on a disabled button, so the text has to be set before the click.
        doc->Text1->trigger();
        doc->FTD->searchBox()->setText(what);
        doc->FTD->findNextButton()->click();
    }

private Q_SLOTS:
    void init() { m_f = std::make_unique<FrameFixture>(); }
    void cleanup() { m_f.reset(); }

    void theFindMenuHoldsTextAndTheSections()
    {
        TEditForm *doc = openText("[Fonts]\r\nx=1\r\n");
        QCOMPARE(doc->Find->title(), QStringLiteral("F&ind"));
        QCOMPARE(doc->Find->actions().at(0)->text(), QStringLiteral("&Text"));
        // Text and the separator take the first two places, so the sections start at index 2. The
        // tests below count on this with mid(2), at(2) and at(3).
        QVERIFY(doc->Find->actions().at(1)->isSeparator());
        QCOMPARE(doc->Find->actions().at(2)->statusTip(), QStringLiteral("Move cursor to this section header"));
        // Finding the sections at opening must leave no trace in the editor: the caret stays at
        // the start and the document counts as unchanged.
        QCOMPARE(caret(doc), 0);
        QVERIFY(!doc->IsModified());
    }

    void everyBracketPairGivesASectionItem_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("items");
        // No items at all, which differs from the empty header below: that gives one item whose
        // name is empty.
        QTest::newRow("no bracket at all") << QByteArray("a=1\r\nb=2") << QStringList();
        QTest::newRow("headers") << QByteArray("[Fonts]\r\na=1\r\n[Colors]\r\n") << QStringList{"Fonts", "Colors"};
        QTest::newRow("a value with brackets") << QByteArray("Size=a[3]") << QStringList{"3"};
        QTest::newRow("a comment with a header") << QByteArray("; old [Name]") << QStringList{"Name"};
        QTest::newRow("an empty header") << QByteArray("[]") << QStringList{""};
        // A name runs from an opening bracket to the next closing one, and the scan goes on after
        // that. Here the first "[" pairs with the first "]", giving "[x"; the last "]" has no
        // opening bracket left and gives nothing.
        QTest::newRow("double brackets") << QByteArray("[[x]]") << QStringList{"[x"};
        QTest::newRow("a stray closing bracket") << QByteArray("[a]b]") << QStringList{"a"};
        QTest::newRow("a bracket inside") << QByteArray("[a[b]") << QStringList{"a[b"};
        // The pair may span lines; the break is kept in the name as a single "\n", the form the
        // editor's text has, so that the item can still be found there.
        QTest::newRow("over two lines") << QByteArray("[first\r\nsecond]") << QStringList{"first\nsecond"};
        // An opening bracket without a closing one after it gives no item, whether it ends the
        // file or has text behind it as in the next row.
        QTest::newRow("a trailing bracket") << QByteArray("[a]\r\n[") << QStringList{"a"};
        QTest::newRow("an unclosed header") << QByteArray("[a]\r\n[abc") << QStringList{"a"};
        QTest::newRow("a header on the last line") << QByteArray("x=1\r\n[last]") << QStringList{"last"};
        QTest::newRow("a dash") << QByteArray("[-]") << QStringList{"<separator>"};
        QTest::newRow("an ampersand") << QByteArray("[A&B]") << QStringList{"A&B"};
    }

    void everyBracketPairGivesASectionItem()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, items);
        TEditForm *doc = openText(text);
        QCOMPARE(captions(doc), items);
        QCOMPARE(caret(doc), 0);
        QVERIFY(!doc->RE1->textCursor().hasSelection());
    }

    void anAmpersandMarksTheAccessKeyAndTheItemFindsTheRawText()
    {
        TEditForm *doc = openText("x=1\r\n[A&B]\r\n");
        QAction *item = sectionItem(doc, QStringLiteral("A&B"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("A&B")); // Qt shows "AB" with B as the access key
        // The search has to use the raw "A&B". The "AB" that the menu displays does not occur in
        // the text and could not be found.
        item->trigger();
        QCOMPARE(caret(doc), 5);
    }

    void aSectionItemFindsTheFirstOccurrenceOfItsName_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("caret");
        QTest::newRow("the header itself") << QByteArray("x=1\r\n[Fonts]") << "Fonts" << 5;
        // "[Font]" takes positions 0 to 5, the break 6 and the next bracket 7, so "Font" is found
        // at 1 and "Fonts", in the next row, at 8.
        QTest::newRow("Font before Fonts: Font") << QByteArray("[Font]\r\n[Fonts]") << "Font" << 1;
        QTest::newRow("Font before Fonts: Fonts") << QByteArray("[Font]\r\n[Fonts]") << "Fonts" << 8;
        // The search is for the bare name, without brackets and not as a whole word, so "Font" is
        // found inside "[Fonts]" at 1 and not at its own header at 9.
        QTest::newRow("Fonts before Font: Font") << QByteArray("[Fonts]\r\n[Font]") << "Font" << 1;
        // Any text above the header counts too: "Window" is first met within "LastWindow", after
        // the four letters of "Last".
        QTest::newRow("a key above the header") << QByteArray("LastWindow=1\r\n[Window]") << "Window" << 4;
        QTest::newRow("case ignored") << QByteArray("set=fonts\r\n[Fonts]") << "Fonts" << 4;
        QTest::newRow("over two lines") << QByteArray("x\r\n[a\r\nb]") << "a\nb" << 3;
        // An empty name leaves the caret at 0 and does not count as a failed search, so the test
        // below expects no beep here either.
        QTest::newRow("an empty header") << QByteArray("abc[]") << "" << 0;
    }

    void aSectionItemFindsTheFirstOccurrenceOfItsName()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, item);
        QFETCH(int, caret);
        TEditForm *doc = openText(text);
        QAction *action = sectionItem(doc, item);
        QVERIFY(action);
        action->trigger();
        // The fetched column hides the helper of the same name, hence the "::" to reach the
        // function.
        QCOMPARE(::caret(doc), caret);
        QVERIFY(!doc->RE1->textCursor().hasSelection());
        QCOMPARE(m_f->prompts().beeps(), 0);
    }

    void itemsAreMadeOnceAndADeletedHeaderBeeps()
    {
        TEditForm *doc = openText("[Gone]\r\n[Kept]\r\n");
        // Keeps one of the old sections, drops the other and adds a new one, so that a list made
        // again from the edited text would differ from the old one in both ways.
        const QString edited = QStringLiteral("[Kept]\n[New]\n");
        doc->RE1->setPlainText(edited);
        QCOMPARE(captions(doc), QStringList({QStringLiteral("Gone"), QStringLiteral("Kept")}));
        // Puts the caret away from the start, where setPlainText leaves it, so that the check
        // below can tell a caret left alone from one moved to 0 by the failed search.
        doc->RE1->moveCursor(QTextCursor::End);
        sectionItem(doc, QStringLiteral("Gone"))->trigger();
        QCOMPARE(m_f->prompts().beeps(), 1);
        QCOMPARE(caret(doc), int(edited.size()));
        // Saving under another name does not renew the list either: it still holds "Gone" and
        // lacks "New".
        doc->SetFileName(m_f->dir().filePath(QStringLiteral("renamed.ini")));
        doc->SaveFile();
        QCOMPARE(captions(doc), QStringList({QStringLiteral("Gone"), QStringLiteral("Kept")}));
    }

    void findNextSearchesForwardIgnoringCaseAndSelectsTheMatch()
    {
        TEditForm *doc = openText("xABCx");
        findNext(doc, QStringLiteral("abc"));
        QCOMPARE(selected(doc), QStringLiteral("ABC"));
        QCOMPARE(doc->RE1->textCursor().selectionStart(), 1);
        QVERIFY(doc->FTD->isVisible());
        QCOMPARE(m_f->prompts().beeps(), 0);
    }

    // Keys typed as a user types them: to the window that has the keyboard.
    void afterFindNextTheKeysGoToTheDocument_data()
    {
        QTest::addColumn<int>("findKey");
        QTest::newRow("Enter on Find Next") << int(Qt::Key_Return);
        QTest::newRow("F3 in the dialog") << int(Qt::Key_F3);
    }

    void afterFindNextTheKeysGoToTheDocument()
    {
        QFETCH(int, findKey);
        TEditForm *doc = openText("one two");
        // Windows get the focus and become active some time after the call, so these steps wait
        // with the QTRY macros. Without that, the keys sent next could go to the wrong window.
        QTRY_VERIFY(doc->RE1->hasFocus());
        input::key(doc->RE1, Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::activeWindow(), doc->FTD);
        input::typeToFocus(QStringLiteral("two"));
        input::keyToFocus(Qt::Key(findKey));
        QCOMPARE(selected(doc), QStringLiteral("two"));
        QTRY_COMPARE(QApplication::activeWindow(), &m_f->frame());
        QVERIFY(doc->RE1->hasFocus());
        QVERIFY(doc->FTD->isVisible()); // behind the frame, still open
        // Typing replaces the selected match, so "one two" becomes "one 2". That the search box
        // still holds "two" shows the key did not reach the dialog as well.
        input::typeToFocus(QStringLiteral("2"));
        QCOMPARE(doc->EditorText(), QStringLiteral("one 2"));
        QCOMPARE(doc->FTD->searchBox()->text(), QStringLiteral("two"));
    }

    void matchesDoNotOverlapAndTheSearchNeverWraps()
    {
        TEditForm *doc = openText("aaaa");
        findNext(doc, QStringLiteral("aa"));
        QCOMPARE(doc->RE1->textCursor().selectionStart(), 0);
        doc->FTD->findNextButton()->click();
        // The second search starts at the end of the first match, position 2. Had it started one
        // past the beginning of that match, it would have found "aa" at 1.
        QCOMPARE(doc->RE1->textCursor().selectionStart(), 2);
        QCOMPARE(selected(doc), QStringLiteral("aa"));
        doc->FTD->findNextButton()->click();
        QCOMPARE(m_f->prompts().beeps(), 1);
        QCOMPARE(doc->RE1->textCursor().selectionStart(), 2); // the selection stays
        doc->FTD->findNextButton()->click();
        QCOMPARE(m_f->prompts().beeps(), 2);
        // Only moving the caret back makes the match at 0 reachable again; the two failed searches
        // before did not go round to it by themselves.
        doc->RE1->moveCursor(QTextCursor::Start);
        doc->FTD->findNextButton()->click();
        QCOMPARE(doc->RE1->textCursor().selectionStart(), 0);
        QCOMPARE(m_f->prompts().beeps(), 2);
    }

    void findNextIsOfferedOnlyWithSomethingToFind()
    {
        TEditForm *doc = openText("abc");
        doc->Text1->trigger();
        QVERIFY(doc->FTD->isVisible());
        QCOMPARE(doc->FTD->searchBox()->text(), QString());
        QVERIFY(!doc->FTD->findNextButton()->isEnabled());
        QCOMPARE(doc->FTD->searchBox()->maxLength(), 255);
        doc->FTD->searchBox()->setText(QStringLiteral("b"));
        QVERIFY(doc->FTD->findNextButton()->isEnabled());
        doc->Text1->trigger(); // already open: comes to the front, keeps its text
        QCOMPARE(doc->FTD->searchBox()->text(), QStringLiteral("b"));
        QCOMPARE(doc->FTD->findChildren<QPushButton *>().size(), 2); // Find Next and Close, nothing else
    }

    void eachWindowSearchesOnlyItsOwnText()
    {
        TEditForm *first = openText("one two");
        TEditForm *second = openText("two one");
        // Each document has its own dialog, so a search started from one cannot run in the other.
        // The word sought is at 4 in both texts, and the first document is checked before its own
        // search.
        QVERIFY(first->FTD != second->FTD);
        findNext(second, QStringLiteral("one"));
        QCOMPARE(second->RE1->textCursor().selectionStart(), 4);
        QVERIFY(!first->RE1->textCursor().hasSelection());
        findNext(first, QStringLiteral("two"));
        QCOMPARE(first->RE1->textCursor().selectionStart(), 4);
    }

    void everySectionMenuFitsTheScreenInOneColumn_data()
    {
        QTest::addColumn<int>("sections");
        QTest::newRow("2,000 sections") << 2000;
        QTest::newRow("100,000 sections") << 100000;
    }

    void everySectionMenuFitsTheScreenInOneColumn()
    {
        QFETCH(int, sections);
        TEditForm *doc = openText(numberedHeaders(sections));
        QCOMPARE(doc->sectionCaptions().size(), sections);
        int levels = 0;
        // An empty string means that no misfit was found; otherwise QCOMPARE prints the text
        // returned. The call also fills levels, which is checked afterwards to make sure that
        // submenus were really passed through.
        QCOMPARE(menufit::misfitsDownTheFirstSubmenus(m_f->frame().menuBar(), doc->Find, &levels), QString());
        QVERIFY(levels >= 2);
    }

    void sectionsThatFitTheScreenStayFlatInTheFindMenu()
    {
        TEditForm *doc = openText(numberedHeaders(10));
        const QList<QAction *> actions = doc->Find->actions();
        // Text, the separator and the ten sections. The list is taken before allItems is called,
        // which shows that these items are in the menu without being asked for one by one.
        QCOMPARE(actions.size(), 12);
        QCOMPARE(actions.mid(2), allItems(doc));
        for (QAction *item : allItems(doc))
            QVERIFY(!item->menu());
        QCOMPARE(actions.last()->text(), QStringLiteral("S9"));
    }

    void moreGoIntoSubmenusTitledWithTheirFirstAndLastSections()
    {
        QByteArray text = numberedHeaders(70);
        // Matches the first header alone, as "[S10]" does not contain "[S0]". Section n is still
        // at index n, with only the first caption changed.
        text.replace("[S0]", "[A&B]");
        TEditForm *doc = openText(text);
        const QList<QAction *> groups = doc->Find->actions().mid(2);
        QVERIFY(groups.size() >= 2);
        QList<QAction *> inOrder;
        for (QAction *group : groups) {
            QMenu *menu = group->menu();
            QVERIFY(menu);
            // A submenu gets its items when it is shown, so it has to be opened before its actions
            // are read.
            menu->popup(QPoint(0, 0));
            QTRY_VERIFY(menu->isVisible());
            const QList<QAction *> items = menu->actions();
            menu->hide();
            QVERIFY(!items.isEmpty());
            // The items gathered so far give the index at which this group must begin. A section
            // left out or repeated between two groups would show here.
            QCOMPARE(items.first(), doc->sectionItem(inOrder.size()));
            QVERIFY(!items.first()->menu()); // one level is enough for so few
            // "&&" shows one "&": the titles show the captions as they stand.
            const QString first =
                QLatin1Char('[') + items.first()->text().replace(QLatin1Char('&'), QLatin1String("&&"));
            QCOMPARE(menu->title(), first + QStringLiteral("] \u2013 [") + items.last()->text() + QLatin1Char(']'));
            // All groups but the last are equally full; the last takes what remains and may be
            // shorter.
            if (group != groups.last())
                QCOMPARE(items.size(), groups.first()->menu()->actions().size());
            inOrder += items;
        }
        QCOMPARE(inOrder, allItems(doc));
        QCOMPARE(inOrder.at(0)->text(), QStringLiteral("A&B"));
        QCOMPARE(groups.first()->menu()->title().left(8), QStringLiteral("[A&&B] \u2013"));
        QCOMPARE(inOrder.at(60)->text(), QStringLiteral("S60"));
        QCOMPARE(inOrder.at(60)->statusTip(), QStringLiteral("Move cursor to this section header"));
    }

    void choosingAnItemInASubmenuMovesTheCaret()
    {
        const QByteArray text = numberedHeaders(70);
        TEditForm *doc = openText(text);
        QMenuBar *bar = m_f->frame().menuBar();
        input::click(bar, bar->actionGeometry(doc->Find->menuAction()).center());
        QTRY_VERIFY(doc->Find->isVisible());
        QMenu *second = doc->Find->actions().at(3)->menu();
        QVERIFY(second);
        input::click(doc->Find, doc->Find->actionGeometry(second->menuAction()).center());
        QTRY_VERIFY(second->isVisible());
        QAction *item = second->actions().at(7);
        const QString name = item->data().toString();
        // The eighth item of the second submenu. Were it "S7", the submenu would be showing the
        // sections of the first one.
        QVERIFY(name != QStringLiteral("S7"));
        input::click(second, second->actionGeometry(item).center());
        // In the editor a line break is one position.
        const QString shown = QString::fromLatin1(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // The caret belongs on the first letter of the name, one past the bracket.
        QTRY_COMPARE(caret(doc), int(shown.indexOf(QLatin1Char('[') + name + QLatin1Char(']'))) + 1);
        QTRY_VERIFY(!doc->Find->isVisible());
        QCOMPARE(m_f->prompts().beeps(), 0);
        // Chosen once, it is searched for once: a name no longer in the text beeps once.
        doc->RE1->clear();
        second->actions().at(8)->trigger();
        QCOMPARE(m_f->prompts().beeps(), 1);
    }

    void aFileWithVeryManyHeadersStillOpens()
    {
        QByteArray text;
        for (int i = 0; i < 30000; ++i)
            text += "[Section" + QByteArray::number(i) + "]\r\nkey=value\r\n";
        TEditForm *doc = openText(text);
        QCOMPARE(doc->sectionCaptions().size(), 30000);
        QCOMPARE(doc->sectionItem(29999)->data().toString(), QStringLiteral("Section29999"));
    }

    // Only what the user opens is made: the items of a submenu come when it first shows, and
    // they are the sections the file had when it was opened, whatever was edited since.
    void aSubmenuMakesItsItemsFromTheSectionsFoundAtOpenWhenFirstShown()
    {
        TEditForm *doc = openText(numberedHeaders(100000));
        // findChildren also looks into nested submenus, so this bounds the actions made at opening
        // for all 100,000 sections together.
        QVERIFY(doc->Find->findChildren<QAction *>().size() < 100);
        doc->RE1->setPlainText(QStringLiteral("[Other]\n"));
        QMenuBar *bar = m_f->frame().menuBar();
        input::click(bar, bar->actionGeometry(doc->Find->menuAction()).center());
        QTRY_VERIFY(doc->Find->isVisible());
        QMenu *group = doc->Find->actions().at(3)->menu(); // the second
        QVERIFY(group);
        input::click(doc->Find, doc->Find->actionGeometry(group->menuAction()).center());
        QTRY_VERIFY(group->isVisible());
        QMenu *inner = group; // down the first submenus to the items
        // Goes down until a menu's first action has no submenu, which is where the sections are.
        // Each menu is shown before its actions are read, as it may be empty until then.
        while (QMenu *next = inner->actions().first()->menu()) {
            input::click(inner, inner->actionGeometry(next->menuAction()).center());
            QTRY_VERIFY(next->isVisible());
            inner = next;
        }
        const qsizetype first = doc->sectionCaptions().indexOf(inner->actions().first()->data().toString());
        // The way led through the second group, so its first section cannot be the first of the
        // file.
        QVERIFY(first > 0);
        for (qsizetype i = 0; i < inner->actions().size(); ++i) {
            QAction *item = inner->actions().at(i);
            QCOMPARE(item->text(), QStringLiteral("S%1").arg(first + i));
            QCOMPARE(item->statusTip(), QStringLiteral("Move cursor to this section header"));
            // Asking by index gives the item already in the menu, not a second one for the same
            // section.
            QCOMPARE(doc->sectionItem(first + i), item);
        }
        input::click(inner, inner->actionGeometry(inner->actions().first()).center());
        QTRY_VERIFY(!doc->Find->isVisible());
        QCOMPARE(m_f->prompts().beeps(), 1); // the header is no longer in the text
        // Opening one path to the bottom made the items along that path, not those of the other
        // groups.
        QVERIFY(doc->Find->findChildren<QAction *>().size() < 200);
    }

    // Down the menus with the keyboard: a submenu opens on its first item, whose hint the
    // frame's status line shows, and Enter chooses it.
    void theKeyboardLeadsIntoASubmenuAndChoosesAnItem()
    {
        const QByteArray text = numberedHeaders(70);
        TEditForm *doc = openText(text);
        QMenuBar *bar = m_f->frame().menuBar();
        input::click(bar, bar->actionGeometry(doc->Find->menuAction()).center());
        QTRY_VERIFY(doc->Find->isVisible());
        input::keyToFocus(Qt::Key_Down); // Text
        input::keyToFocus(Qt::Key_Down); // over the separator, to the first submenu
        QMenu *group = doc->Find->actions().at(2)->menu();
        QVERIFY(group);
        QTRY_COMPARE(doc->Find->activeAction(), group->menuAction());
        input::keyToFocus(Qt::Key_Right);
        QTRY_VERIFY(group->isVisible());
        // The first item is already active when the submenu opens, so one step down leads to the
        // section with index 1.
        input::keyToFocus(Qt::Key_Down);
        QTRY_COMPARE(group->activeAction(), doc->sectionItem(1));
        QTRY_COMPARE(m_f->frame().SB1->SimpleText(), QStringLiteral("Move cursor to this section header"));
        input::keyToFocus(Qt::Key_Return);
        QTRY_VERIFY(!doc->Find->isVisible());
        // "[S0]" and its break take positions 0 to 4, "key=value" and its break 5 to 14, and the
        // bracket of "[S1]" is at 15, so the caret ends at 16.
        QTRY_COMPARE(caret(doc), int(QString::fromLatin1(text)
                                         .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                         .indexOf(QLatin1String("[S1]"))) +
                                     1);
        QCOMPARE(m_f->prompts().beeps(), 0);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(FindTest)
#include "tst_find.moc"
