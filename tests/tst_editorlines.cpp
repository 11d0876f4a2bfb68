// A file's lines in the editor: the caret, editing, a triple click and the scroll bar go
// line by line, however the editor's document holds the lines.
#include "FrameFixture.h"
#include "SideBySide.h"
#include "WindowInput.h"
#include "platform/FileTextEdit.h"
#include "platform/LineSpacedLayout.h"

#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QtTest>

namespace {

QByteArray numberedLines(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "key" + QByteArray::number(i) + "=value" + QByteArray::number(i) + "\r\n";
    return text;
}

// The text of numberedLines() as the editor holds it, a '\n' per line break.
QString linesText(int count)
{
    return QString::fromLatin1(numberedLines(count)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Where line `index` (from 0) starts in a fixture's text.
int lineStart(const QString &text, int index)
{
    qsizetype at = 0;
    for (int i = 0; i < index; ++i)
        at = text.indexOf(QLatin1Char('\n'), at) + 1;
    return int(at);
}

int caret(const TEditForm *doc)
{
    return doc->RE1->textCursor().position();
}

// Puts the caret at the start of line `index` (from 0) with the keys a user would press.
void caretToLine(QWidget *editor, int index)
{
    input::key(editor, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < index; ++i)
        input::key(editor, Qt::Key_Down);
}

// The line that holds a position of a fixture's text, from 0.
int lineAt(const QString &text, int position)
{
    return int(text.left(position).count(QLatin1Char('\n')));
}

} // namespace

class EditorLinesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FrameFixture> m_f;

    // A line holding the characters that the editor's document would take for line breaks or
    // drop, between lines enough to fill more than one paragraph.
    static QString oddLine() { return QStringLiteral("k=a\u2028b\u2029c\uFDD0d\uFDD1e"); }
    TEditForm *openOddLines()
    {
        const QByteArray file = numberedLines(30) + oddLine().toUtf8() + "\r\n" + numberedLines(3);
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("odd.ini"), file));
        if (doc)
            doc->RE1->setFocus();
        return doc;
    }
    // The lines of openOddLines() from line 29 on, the odd line among them, selected with the
    // keyboard.
    static void selectOddLines(QWidget *editor)
    {
        caretToLine(editor, 29);
        input::key(editor, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    }
    static QString oddLinesSelected() { return QStringLiteral("key30=value30\n") + oddLine() + '\n' + linesText(3); }
    // Edits the text of openOddLines() with the keyboard, or closes its window.
    void changeAfterSelecting(TEditForm *doc, const QString &change)
    {
        QWidget *editor = doc->RE1;
        if (change == "delete") {
            input::key(editor, Qt::Key_Delete);
        } else if (change == "type") {
            input::type(editor, QStringLiteral("x"));
        } else if (change == "edit before") {
            input::key(editor, Qt::Key_Home, Qt::ControlModifier);
            input::type(editor, QStringLiteral("x"));
            input::key(editor, Qt::Key_Return);
        } else if (change == "edit after") {
            input::key(editor, Qt::Key_End, Qt::ControlModifier);
            input::type(editor, QStringLiteral("x"));
        } else if (change == "close") {
            const QPointer<TEditForm> window(doc);
            m_f->frame().FileCloseItem->trigger();
            QTRY_VERIFY(!window);
        }
    }

    TEditForm *openLines(int count)
    {
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("lines.ini"), numberedLines(count)));
        if (doc)
            doc->RE1->setFocus();
        return doc;
    }

private Q_SLOTS:
    void init() { m_f = std::make_unique<FrameFixture>(); }
    void cleanup() { m_f.reset(); }

    void theCaretAndEditingGoLineByLine()
    {
        TEditForm *doc = openLines(100);
        QVERIFY(doc);
        QWidget *editor = doc->RE1;
        caretToLine(editor, 40);
        const QString text = linesText(100);
        QCOMPARE(caret(doc), lineStart(text, 40));
        input::key(editor, Qt::Key_End);
        QCOMPARE(caret(doc), lineStart(text, 41) - 1);
        input::key(editor, Qt::Key_Delete); // joins lines 41 and 42
        input::key(editor, Qt::Key_Home);
        input::key(editor, Qt::Key_Backspace); // joins line 40 to them
        input::type(editor, QStringLiteral("X"));
        input::key(editor, Qt::Key_Return);
        input::key(editor, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(m_f->prompts().errors().isEmpty());

        QByteArray expected = numberedLines(39);
        expected += "key40=value40X\r\nkey41=value41key42=value42\r\n";
        const QByteArray all = numberedLines(100);
        expected += all.mid(all.indexOf("key43="));
        QFile saved(doc->DocumentName());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), expected);
    }

    void linesCopiedAcrossParagraphsReachTheClipboardAsLines()
    {
        TEditForm *doc = openLines(100);
        QVERIFY(doc);
        QWidget *editor = doc->RE1;
        caretToLine(editor, 29);
        for (int i = 0; i < 5; ++i)
            input::key(editor, Qt::Key_Down, Qt::ShiftModifier);
        input::key(editor, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString::fromLatin1(numberedLines(34).mid(numberedLines(29).size()))
                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }

    void aTripleClickSelectsTheLineUnderTheMouse_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        for (int line : {0, 5, 31, 32, 47, 99}) {
            QTest::addRow("line %d", line) << line << 3;
            QTest::addRow("line %d, at its start", line) << line << 0;
        }
    }
    void aTripleClickSelectsTheLineUnderTheMouse()
    {
        QFETCH(int, line);
        QFETCH(int, column);
        TEditForm *doc = openLines(100);
        QVERIFY(doc);
        QTextCursor at(doc->RE1->document());
        const QString text = linesText(100);
        at.setPosition(lineStart(text, line) + column);
        doc->RE1->setTextCursor(at);
        doc->RE1->ensureCursorVisible();
        input::tripleClick(doc->RE1->viewport(), doc->RE1->cursorRect(at).center());
        const QTextCursor selection = doc->RE1->textCursor();
        QCOMPARE(selection.selectionStart(), lineStart(text, line));
        QCOMPARE(selection.selectionEnd(), lineStart(text, line + 1));

        // What is typed over it takes the line's place, its line break with it.
        input::type(doc->RE1, QStringLiteral("Z"));
        QCOMPARE(doc->EditorText().count(QLatin1Char('\n')), 99);
        const QString next = line < 99 ? QStringLiteral("Zkey%1=value%1\n").arg(line + 2) : QStringLiteral("Z");
        QCOMPARE(doc->EditorText().mid(lineStart(text, line), next.size()), next);
    }

    void aSelectionDroppedOnAnotherLineMovesThere_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("dragged");
        QTest::addColumn<int>("target");
        QTest::newRow("onto the last line of a paragraph") << 40 << 39 << 31;
        QTest::newRow("onto the last line of the second paragraph") << 100 << 69 << 63;
        QTest::newRow("onto the first line of a paragraph") << 40 << 39 << 32;
        QTest::newRow("onto an earlier line") << 40 << 20 << 3;
    }
    void aSelectionDroppedOnAnotherLineMovesThere()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("Qt's offscreen platform drops every drag at once; this runs on an X server");
        QFETCH(int, lines);
        QFETCH(int, dragged);
        QFETCH(int, target);
        TEditForm *doc = openLines(lines);
        QVERIFY(doc);
        // Both lines are shown, in a tall window: the target comes into view first, and the
        // dragged line a few lines below it.
        doc->showMaximized();
        QWidget *viewport = doc->RE1->viewport();
        QTRY_VERIFY(viewport->height() > 400);
        QWidget *editor = doc->RE1;
        caretToLine(editor, target);
        for (int i = target; i < dragged; ++i)
            input::key(editor, Qt::Key_Down);
        input::key(editor, Qt::Key_End, Qt::ShiftModifier);
        const QString moved = QStringLiteral("key%1=value%1").arg(dragged + 1);
        QCOMPARE(doc->RE1->textCursor().selectedText(), moved);
        QTextCursor at(doc->RE1->document());
        const QString text = linesText(lines);
        at.setPosition(lineStart(text, target));
        const QPoint from = doc->RE1->cursorRect().center() - QPoint(20, 0);
        const QPoint to = doc->RE1->cursorRect(at).topLeft() + QPoint(1, 3);
        QVERIFY2(viewport->rect().contains(to) && viewport->rect().contains(from), "both lines are shown");

        // A drag runs its own event loop: the rest of the drag comes from within it.
        input::press(viewport, from);
        QTimer::singleShot(0, viewport, [viewport, to] {
            input::move(viewport, to + QPoint(0, 1));
            input::move(viewport, to);
            input::release(viewport, to);
        });
        input::move(viewport, from + QPoint(0, QApplication::startDragDistance() + 4));
        input::move(viewport, to);

        QString expected =
            QString::fromLatin1(numberedLines(lines)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        expected.remove(int(expected.indexOf(moved + QLatin1Char('\n'))), moved.size());
        expected.insert(int(expected.indexOf(QStringLiteral("key%1=").arg(target + 1))), moved);
        QTRY_COMPARE(doc->EditorText(), expected);
    }

    void copyAndPasteKeepTheFilesOwnSeparators()
    {
        // A line holding the characters that the editor's document would take for line
        // breaks or drop, between lines enough to fill more than one paragraph.
        const QString odd = QStringLiteral("k=a\u2028b\u2029c\uFDD0d\uFDD1e");
        const QByteArray file = numberedLines(30) + odd.toUtf8() + "\r\n" + numberedLines(3);
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("odd.ini"), file));
        QVERIFY(doc);
        QWidget *editor = doc->RE1;
        editor->setFocus();
        caretToLine(editor, 30);
        input::key(editor, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        input::key(editor, Qt::Key_C, Qt::ControlModifier);
        const QByteArray copied = odd.toUtf8() + "\r\n" + numberedLines(3);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString::fromUtf8(copied).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

        input::key(editor, Qt::Key_End, Qt::ControlModifier);
        input::key(editor, Qt::Key_V, Qt::ControlModifier);
        input::key(editor, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(m_f->prompts().errors().isEmpty());
        QFile saved(doc->DocumentName());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), file + copied);
    }

    // What is copied stays the text as it was, whatever becomes of the document and its
    // window afterwards; a file's own separators come back as they were.
    void aCopyStaysWhatWasCopied_data()
    {
        QTest::addColumn<QString>("after");
        QTest::newRow("the copied lines deleted") << "delete";
        QTest::newRow("the copied lines typed over") << "type";
        QTest::newRow("an edit before them") << "edit before";
        QTest::newRow("the window closed") << "close";
    }
    void aCopyStaysWhatWasCopied()
    {
        QFETCH(QString, after);
        TEditForm *doc = openOddLines();
        QVERIFY(doc);
        selectOddLines(doc->RE1);
        input::key(doc->RE1, Qt::Key_C, Qt::ControlModifier);
        changeAfterSelecting(doc, after);
        QCOMPARE(QGuiApplication::clipboard()->text(), oddLinesSelected());
    }

    // The window system's selection is the selected text. Edits elsewhere leave it the same
    // text; once it has been copied or asked for, it stays that text whatever is edited, and so
    // does a selection of everyday size, as in Qt's editor. A selection of over a million
    // characters is made into text only when another program pastes it: an edit of its text
    // before anyone asked for it gives the selection up, rather than let it offer text that
    // was not selected.
    void theWindowSystemsSelectionIsTheSelectedText_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("kept");
        QTest::newRow("an edit before it") << ""
                                           << "edit before" << true;
        QTest::newRow("an edit after it") << ""
                                          << "edit after" << true;
        QTest::newRow("the window closed") << ""
                                           << "close" << true;
        QTest::newRow("asked for, then deleted") << "ask"
                                                 << "delete" << true;
        QTest::newRow("copied, then typed over") << "copy"
                                                 << "type" << true;
        QTest::newRow("deleted before anyone asked") << ""
                                                     << "delete" << true;
        QTest::newRow("typed over before anyone asked") << ""
                                                        << "type" << true;
        QTest::newRow("a million characters deleted before anyone asked") << "big"
                                                                          << "delete" << false;
        QTest::newRow("a million characters typed over before anyone asked") << "big"
                                                                             << "type" << false;
        QTest::newRow("a million characters asked for, then deleted") << "big ask"
                                                                      << "delete" << true;
    }
    void theWindowSystemsSelectionIsTheSelectedText()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard->supportsSelection())
            QSKIP("this platform's clipboard has no X selection; this runs on an X server");
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, kept);
        const bool big = before.startsWith(QLatin1String("big"));
        // Over a million characters: the odd lines after 80,000 others, all selected.
        TEditForm *doc =
            big ? m_f->open(m_f->file(QStringLiteral("big.ini"),
                                      numberedLines(80000) + oddLine().toUtf8() + "\r\n" + numberedLines(3)))
                : openOddLines();
        QVERIFY(doc);
        doc->RE1->setFocus();
        clipboard->setText(QStringLiteral("the user's own"), QClipboard::Selection);
        if (big) {
            input::key(doc->RE1, Qt::Key_Home, Qt::ControlModifier);
            input::key(doc->RE1, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        } else {
            selectOddLines(doc->RE1);
        }
        QVERIFY(clipboard->ownsSelection());
        const QString selected = big ? linesText(80000) + oddLine() + '\n' + linesText(3) : oddLinesSelected();
        QVERIFY(!big || selected.size() > 1 << 20);
        if (before.endsWith(QLatin1String("ask")))
            QCOMPARE(clipboard->text(QClipboard::Selection), selected);
        else if (before == "copy")
            input::key(doc->RE1, Qt::Key_C, Qt::ControlModifier);
        changeAfterSelecting(doc, after);
        if (kept) {
            QCOMPARE(clipboard->text(QClipboard::Selection), selected);
        } else {
            QVERIFY(!clipboard->ownsSelection());
            QCOMPARE(clipboard->text(QClipboard::Selection), QString());
        }
    }

    // A page selected with Shift is the window system's selection, as a selection made with
    // Shift and the arrows is in Qt's editor.
    void aPageSelectedWithShiftIsTheWindowSystemsSelection()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard->supportsSelection())
            QSKIP("this platform's clipboard has no X selection; this runs on an X server");
        TEditForm *doc = openLines(100);
        QVERIFY(doc);
        doc->RE1->setFocus();
        clipboard->setText(QStringLiteral("the user's own"), QClipboard::Selection);
        caretToLine(doc->RE1, 31);
        input::key(doc->RE1, Qt::Key_PageDown, Qt::ShiftModifier);
        input::key(doc->RE1, Qt::Key_PageDown, Qt::ShiftModifier);
        const QTextCursor selection = doc->RE1->textCursor();
        QVERIFY(selection.hasSelection());
        QVERIFY(clipboard->ownsSelection());
        const QString text = linesText(100);
        QCOMPARE(clipboard->text(QClipboard::Selection),
                 text.mid(selection.selectionStart(), selection.selectionEnd() - selection.selectionStart()));
    }

    void pastingFromAnEmptyClipboardChangesNothing()
    {
        TEditForm *doc = openLines(40);
        QVERIFY(doc);
        const QString before = doc->EditorText();
        QGuiApplication::clipboard()->clear();
        QWidget *editor = doc->RE1;
        caretToLine(editor, 31);
        input::key(editor, Qt::Key_V, Qt::ControlModifier);
        input::key(editor, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(doc->EditorText(), before);
    }

    void wordKeysStopAtLineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QPoint>("caret"); // column, line
        QTest::addColumn<QPoint>("anchor");
        const QString two = QStringLiteral("one two\nthree four\n");
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("word back from a line's start joins the lines")
            << two << 1 << 0 << int(Qt::Key_Backspace) << ctrl << QStringLiteral("one twothree four\n") << QPoint(7, 0)
            << QPoint(7, 0);
        QTest::newRow("word forward deletes to the line's end")
            << two << 0 << 5 << int(Qt::Key_Delete) << ctrl << QStringLiteral("one t\nthree four\n") << QPoint(5, 0)
            << QPoint(5, 0);
        QTest::newRow("word forward at a line's end joins the lines")
            << two << 0 << 7 << int(Qt::Key_Delete) << ctrl << QStringLiteral("one twothree four\n") << QPoint(7, 0)
            << QPoint(7, 0);
        QTest::newRow("word left from a line's start goes to the line before's end")
            << two << 1 << 0 << int(Qt::Key_Left) << ctrl << two << QPoint(7, 0) << QPoint(7, 0);
        QTest::newRow("word right stops at the line's end")
            << two << 0 << 5 << int(Qt::Key_Right) << ctrl << two << QPoint(7, 0) << QPoint(7, 0);
        QTest::newRow("word right from a line's end goes to the next line's start")
            << two << 0 << 7 << int(Qt::Key_Right) << ctrl << two << QPoint(0, 1) << QPoint(0, 1);
        QTest::newRow("word left stops at the line's start")
            << two << 1 << 3 << int(Qt::Key_Left) << ctrl << two << QPoint(0, 1) << QPoint(0, 1);
        QTest::newRow("selecting a word left from a line's start selects the line break")
            << two << 1 << 0 << int(Qt::Key_Left) << (ctrl | shift) << two << QPoint(7, 0) << QPoint(0, 1);
        QTest::newRow("selecting a word right stops at the line's end")
            << two << 0 << 4 << int(Qt::Key_Right) << (ctrl | shift) << two << QPoint(7, 0) << QPoint(4, 0);
        QTest::newRow("word back after an empty line removes one line break")
            << QStringLiteral("one two\n\nthree four\n") << 2 << 0 << int(Qt::Key_Backspace) << ctrl << two
            << QPoint(0, 1) << QPoint(0, 1);
        QTest::newRow("word back within a line deletes the word")
            << two << 1 << 5 << int(Qt::Key_Backspace) << ctrl << QStringLiteral("one two\n four\n") << QPoint(0, 1)
            << QPoint(0, 1);
    }
    void wordKeysStopAtLineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, after);
        QFETCH(QPoint, caret);
        QFETCH(QPoint, anchor);
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("words.ini"), text.toUtf8()));
        QVERIFY(doc);
        QWidget *editor = doc->RE1;
        editor->setFocus();
        caretToLine(editor, line);
        for (int i = 0; i < column; ++i)
            input::key(editor, Qt::Key_Right);
        input::key(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(doc->EditorText(), after);
        const auto at = [&after](QPoint columnAndLine) {
            qsizetype start = 0;
            for (int i = 0; i < columnAndLine.y(); ++i)
                start = after.indexOf(QLatin1Char('\n'), start) + 1;
            return int(start) + columnAndLine.x();
        };
        QCOMPARE(doc->RE1->textCursor().position(), at(caret));
        QCOMPARE(doc->RE1->textCursor().anchor(), at(anchor));
    }

    void doubleAndTripleClicksSelectWithinLines_data()
    {
        // Gestures: "d" double click, "t" triple click, "h" triple click held and dragged to
        // the second point, "w" double click held and dragged, "s" triple click and then a
        // Shift+click at the second point. Points are line and column; a column past the
        // line's end is the far right of the editor.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QPoint>("first"); // column, line
        QTest::addColumn<QPoint>("second");
        QTest::addColumn<QString>("selected");
        const QString ini = QStringLiteral("[s]\nkey=\n\n  k2=v two\nk3=v3\nlast word\n");
        QTest::newRow("double click past a line's end after a separator")
            << ini << "d" << QPoint(99, 1) << QPoint() << QString();
        QTest::newRow("double click on an empty line") << ini << "d" << QPoint(0, 2) << QPoint() << QString();
        QTest::newRow("double click on a leading blank") << ini << "d" << QPoint(0, 3) << QPoint() << QString();
        QTest::newRow("double click on a line's first word") << ini << "d" << QPoint(1, 4) << QPoint() << "k3";
        QTest::newRow("double click on a line's last word") << ini << "d" << QPoint(6, 3) << QPoint() << "two";
        QTest::newRow("double click dragged onto a word below")
            << ini << "w" << QPoint(6, 3) << QPoint(7, 5) << QStringLiteral("two\nk3=v3\nlast word");
        QTest::newRow("triple click dragged two lines down")
            << ini << "h" << QPoint(2, 3) << QPoint(1, 5) << QStringLiteral("  k2=v two\nk3=v3\nlast word\n");
        QTest::newRow("triple click dragged a line up")
            << ini << "h" << QPoint(2, 3) << QPoint(1, 2) << QStringLiteral("\n  k2=v two\n");
        QTest::newRow("triple click and a Shift+click below")
            << ini << "s" << QPoint(2, 3) << QPoint(2, 4) << QStringLiteral("  k2=v two\nk3=v3\n");
        QTest::newRow("triple click on the empty last line") << ini << "t" << QPoint(0, 6) << QPoint() << QString();
    }
    void doubleAndTripleClicksSelectWithinLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, gesture);
        QFETCH(QPoint, first);
        QFETCH(QPoint, second);
        QFETCH(QString, selected);
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("clicks.ini"), text.toUtf8()));
        QVERIFY(doc);
        QPlainTextEdit *editor = doc->RE1;
        editor->setFocus();
        QClipboard *clipboard = QGuiApplication::clipboard();
        const bool hasSelection = clipboard->supportsSelection();
        if (hasSelection)
            clipboard->setText(QStringLiteral("the user's own"), QClipboard::Selection);
        const auto pointOf = [&](QPoint columnAndLine) {
            const QString &shown = text; // positions of the fixture, before any edit
            qsizetype start = 0;
            for (int i = 0; i < columnAndLine.y(); ++i)
                start = shown.indexOf(QLatin1Char('\n'), start) + 1;
            const qsizetype end = shown.indexOf(QLatin1Char('\n'), start);
            QTextCursor at(editor->document());
            at.setPosition(int(start) + std::min<int>(columnAndLine.x(), int((end < 0 ? shown.size() : end) - start)));
            QPoint point = editor->cursorRect(at).center() + QPoint(3, 0);
            if (columnAndLine.x() >= 99)
                point.setX(editor->viewport()->width() - 8);
            return point;
        };
        QWidget *viewport = editor->viewport();
        const QPoint a = pointOf(first);
        const int presses = gesture == "d" || gesture == "w" ? 2 : 3;
        for (int i = 0; i < presses; ++i) {
            input::press(viewport, a);
            if (i + 1 < presses || gesture == "d" || gesture == "t" || gesture == "s")
                input::release(viewport, a);
        }
        if (gesture == "h" || gesture == "w") {
            const QPoint b = pointOf(second);
            input::move(viewport, (a + b) / 2);
            input::move(viewport, b);
            input::release(viewport, b);
        } else if (gesture == "s") {
            input::click(viewport, pointOf(second), Qt::LeftButton, Qt::ShiftModifier);
        }
        QString lines = editor->textCursor().selectedText();
        lines.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
        QCOMPARE(lines, selected);
        if (hasSelection)
            QCOMPARE(clipboard->text(QClipboard::Selection),
                     selected.isEmpty() ? QStringLiteral("the user's own") : selected);
    }

    void eachLineTakesItsOwnDirection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("fromTheRight");
        const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD=\u05E2\u05D5\u05DC\u05DD");
        // A right-to-left line's start is at the right of its text, a left-to-right one's at
        // the editor's left margin.
        const QString mixed = hebrew + QStringLiteral("\nkey=value\nk=") + hebrew + QStringLiteral("\n") + hebrew +
                              QStringLiteral(" x\nlast=1\n");
        QTest::newRow("a right-to-left line") << mixed << 0 << true;
        QTest::newRow("a line after a right-to-left one") << mixed << 1 << false;
        QTest::newRow("a line that starts left to right") << mixed << 2 << false;
        QTest::newRow("a line that starts right to left") << mixed << 3 << true;
        QTest::newRow("a line after two right-to-left ones") << mixed << 4 << false;
    }
    void eachLineTakesItsOwnDirection()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(bool, fromTheRight);
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("bidi.ini"), text.toUtf8()));
        QVERIFY(doc);
        QTextCursor at(doc->RE1->document());
        at.setPosition(lineStart(text, line));
        const int x = doc->RE1->cursorRect(at).x();
        QVERIFY2(fromTheRight ? x > 20 : x < 10, qPrintable(QString::number(x)));
    }

    // A file's own U+2028 shows as a line break; a right-to-left line typed after it stands
    // apart from the lines around it, and the file's character stays what it is.
    void aLineTypedRightToLeftBesideAFilesOwnSeparatorKeepsIt()
    {
        const QByteArray bytes = "[s]\r\na=1\xE2\x80\xA8"
                                 "b=2\r\nlast=1\r\n";
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("own.ini"), bytes));
        QVERIFY(doc);
        QWidget *editor = doc->RE1;
        editor->setFocus();
        caretToLine(editor, 1);
        input::key(editor, Qt::Key_End); // the end of the row that ends in the file's U+2028
        QTest::sendKeyEvent(QTest::Click, editor->window()->windowHandle(), Qt::Key_unknown, QStringLiteral("\u05E9"),
                            Qt::NoModifier);
        QTRY_COMPARE(doc->EditorText(), QStringLiteral("[s]\na=1\u05E9\u2028b=2\nlast=1\n"));
        QTest::qWait(50); // the line is put apart once the key is handled
        input::key(editor, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(m_f->prompts().errors().isEmpty());
        QFile saved(doc->DocumentName());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("[s]\r\na=1\xD7\xA9\xE2\x80\xA8"
                                             "b=2\r\nlast=1\r\n"));
    }

    void aLineTypedRightToLeftTakesItsOwnDirection()
    {
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("typed.ini"), "[s]\r\n\r\nkey=value\r\nlast=1\r\n"));
        QVERIFY(doc);
        QWidget *editor = doc->RE1;
        editor->setFocus();
        caretToLine(editor, 1);
        for (const QChar c : QStringLiteral("\u05E9\u05DC\u05D5\u05DD=1")) // typed through the window
            QTest::sendKeyEvent(QTest::Click, editor->window()->windowHandle(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        const QString text = QStringLiteral("[s]\n\u05E9\u05DC\u05D5\u05DD=1\nkey=value\nlast=1\n");
        QTRY_COMPARE(doc->EditorText(), text);
        // Every position of every line stands where Qt's own editor with a paragraph a line
        // shows it: the typed line as a right-to-left paragraph of its own, the lines around
        // left to right.
        QPlainTextEdit plain;
        plain.setFont(doc->RE1->font());
        plain.setLineWrapMode(doc->RE1->lineWrapMode());
        plain.setVerticalScrollBarPolicy(doc->RE1->verticalScrollBarPolicy());
        plain.resize(doc->RE1->size());
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        plain.setPlainText(text);
        QTRY_COMPARE(plain.viewport()->width(), doc->RE1->viewport()->width());
        for (int position = 0; position < int(text.size()); ++position) {
            QTextCursor a(doc->RE1->document());
            QTextCursor b(plain.document());
            a.setPosition(position);
            b.setPosition(position);
            QCOMPARE(doc->RE1->cursorRect(a).x(), plain.cursorRect(b).x());
        }
        // Undone, the typing goes, and the file is saved as it was.
        for (int i = 0; i < 6; ++i)
            input::key(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(doc->EditorText(), QStringLiteral("[s]\n\nkey=value\nlast=1\n"));
        input::key(editor, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(m_f->prompts().errors().isEmpty());
        QFile saved(doc->DocumentName());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("[s]\r\n\r\nkey=value\r\nlast=1\r\n"));
    }

    void selectedLineBreaksAreHighlighted_data()
    {
        QTest::addColumn<int>("line");
        QTest::newRow("after a line's text") << 0;
        QTest::newRow("an empty line") << 1;
        QTest::newRow("after a line inside a paragraph") << 2;
        QTest::newRow("an empty line inside a paragraph") << 3;
    }
    void selectedLineBreaksAreHighlighted()
    {
        QFETCH(int, line);
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("lines.ini"), "k=1\r\n\r\nkey=2\r\n\r\nend\r\n"));
        QVERIFY(doc);
        QPlainTextEdit *editor = doc->RE1;
        editor->setFocus();
        input::key(editor, Qt::Key_A, Qt::ControlModifier);
        QTextCursor end(editor->document());
        end.setPosition(lineStart(QStringLiteral("k=1\n\nkey=2\n\nend\n"), line + 1) - 1);
        const QRect after = editor->cursorRect(end);
        const QImage shown = editor->viewport()->grab().toImage();
        const QRgb highlight = editor->palette().color(QPalette::Active, QPalette::Highlight).rgb();
        // The highlight runs on a little past the line's end, as for the end of a paragraph.
        int highlighted = 0;
        for (int x = after.x() + 1; x <= after.x() + 3; ++x)
            highlighted += shown.pixel(x, after.center().y()) == highlight;
        QVERIFY2(highlighted >= 2, qPrintable(QString::number(highlighted)));
    }

    void rowsStandAndScrollAsInAPlainEditor_data()
    {
        QTest::addColumn<bool>("wrapping");
        QTest::addColumn<int>("topLine");
        for (bool wrapping : {false, true}) {
            for (int line : {0, 5, 20, 33, 40, 70})
                QTest::addRow("%s, line %d at the top", wrapping ? "lines that wrap" : "lines that fit", line)
                    << wrapping << line;
        }
    }
    void rowsStandAndScrollAsInAPlainEditor()
    {
        // Lines that fit and lines that wrap, beside the editor's own with a paragraph a line.
        // Where lines wrap, the scroll bar counts the rows of those the editor has laid out,
        // and which it has follows how far its walks over paragraphs went: there the rows are
        // compared where they stand, not the scroll bar's count.
        QFETCH(bool, wrapping);
        QFETCH(int, topLine);
        QString text;
        for (int i = 1; i <= 120; ++i)
            text += wrapping && i % 9 == 4
                        ? QStringLiteral("long%1=%2\n").arg(i).arg(QStringLiteral("word ").repeated(30))
                        : QStringLiteral("key%1=value%1\n").arg(i);
        SideBySide editors;
        QVERIFY(editors.show(text));
        platform::FileTextEdit &ours = editors.ours;
        QPlainTextEdit &plain = editors.plain;
        QCoreApplication::processEvents();
        QCOMPARE(ours.verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum());
        for (QPlainTextEdit *editor : {static_cast<QPlainTextEdit *>(&ours), &plain}) {
            QTextCursor at(editor->document());
            qsizetype position = 0;
            for (int i = 0; i < topLine; ++i)
                position = text.indexOf(QLatin1Char('\n'), position) + 1;
            at.setPosition(int(position));
            editor->setTextCursor(at);
            editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->maximum());
            editor->ensureCursorVisible(); // brings the line to the top, from below
        }
        QCoreApplication::processEvents();
        if (!wrapping)
            QCOMPARE(ours.verticalScrollBar()->value(), plain.verticalScrollBar()->value());
        QCOMPARE(ours.cursorRect(), plain.cursorRect());
        for (int line = topLine; line < topLine + 12; ++line) {
            qsizetype position = 0;
            for (int i = 0; i < line; ++i)
                position = text.indexOf(QLatin1Char('\n'), position) + 1;
            QTextCursor a(ours.document());
            QTextCursor b(plain.document());
            a.setPosition(int(position));
            b.setPosition(int(position));
            QCOMPARE(ours.cursorRect(a), plain.cursorRect(b));
        }
        if (!wrapping)
            QCOMPARE(ours.verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum());
    }

    void aLongLineWrapsAsInAPlainEditor_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("without spaces") << QStringLiteral("data=") + QString(40000, QLatin1Char('x'));
        QTest::newRow("of words") << QStringLiteral("list=") + QStringLiteral("alpha, beta; gamma ").repeated(2500);
    }
    void aLongLineWrapsAsInAPlainEditor()
    {
        QFETCH(QString, line);
        const QString text = QStringLiteral("[s]\n") + line + QStringLiteral("\nk=v\n");
        SideBySide editors;
        QVERIFY(editors.show(text));
        platform::FileTextEdit &ours = editors.ours;
        QPlainTextEdit &plain = editors.plain;
        const auto sameRows = [&] {
            for (int at : {4, 5, 1000, 17000, 20005, int(line.size()) / 2, int(line.size()) + 4}) {
                QTextCursor a(ours.document());
                QTextCursor b(plain.document());
                a.setPosition(at);
                b.setPosition(at);
                ours.setTextCursor(a);
                plain.setTextCursor(b);
                QCoreApplication::processEvents();
                if (ours.cursorRect() != plain.cursorRect() ||
                    ours.verticalScrollBar()->value() != plain.verticalScrollBar()->value()) {
                    qWarning() << at << ours.cursorRect() << plain.cursorRect();
                    return false;
                }
            }
            return ours.verticalScrollBar()->maximum() == plain.verticalScrollBar()->maximum();
        };
        QVERIFY(sameRows());
        // Typed into, it is laid out anew, as the editor's own is. (A line with a run of many
        // thousand characters without a space is broken anywhere, as Qt's own layout breaks
        // such a run, but then also between its words, where Qt's would break at them: that
        // layout takes minutes over such a run.)
        for (QPlainTextEdit *editor : {static_cast<QPlainTextEdit *>(&ours), &plain}) {
            QTextCursor middle(editor->document());
            middle.setPosition(12000);
            editor->setTextCursor(middle);
            editor->insertPlainText(QStringLiteral("typed"));
        }
        QCOMPARE(ours.shownText(), plain.toPlainText());
        QVERIFY(sameRows());
    }

    // Once a long line is shown, the caret's blinking lays out nothing, and moves over it lay out
    // no more than the few pieces of it in view: never the line.
    void aBlinkOrACaretMoveLaysOutNoText()
    {
        const QString line = QStringLiteral("data=") + QString(1 << 22, QLatin1Char('x'));
        const qint64 bound = 6 * qint64(platform::FileTextEdit::defaultCharactersPerPiece());
        QVERIFY(bound < line.size() / 4);
        platform::FileTextEdit ours; // alone: Qt's own editor takes minutes over such a line
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(12);
        ours.setFont(font);
        ours.resize(360, 260);
        ours.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ours));
        ours.setFileText(QStringLiteral("[s]\n") + line + QStringLiteral("\nk=v\nlast=1\n"));
        ours.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ours));
        ours.setFocus();
        QTRY_VERIFY(ours.hasFocus());
        QWindow *window = ours.windowHandle();
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Right);
        QCoreApplication::processEvents();
        qint64 shown = platform::charactersLaidOut(ours.document());
        QVERIFY2(shown > 0 && shown < bound, qPrintable(QString::number(shown)));

        QTest::qWait(3 * QApplication::cursorFlashTime() / 2); // the caret blinks three times
        QCOMPARE(platform::charactersLaidOut(ours.document()), shown);
        for (const auto &[key, modifiers] :
             std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>>{{Qt::Key_Right, Qt::NoModifier},
                                                                              {Qt::Key_Left, Qt::NoModifier},
                                                                              {Qt::Key_End, Qt::NoModifier},
                                                                              {Qt::Key_Down, Qt::NoModifier},
                                                                              {Qt::Key_PageDown, Qt::NoModifier},
                                                                              {Qt::Key_PageUp, Qt::ShiftModifier},
                                                                              {Qt::Key_End, Qt::ControlModifier},
                                                                              {Qt::Key_Home, Qt::ControlModifier},
                                                                              {Qt::Key_Right, Qt::ControlModifier}}) {
            QTest::keyClick(window, key, modifiers);
            QCoreApplication::processEvents();
            const qint64 now = platform::charactersLaidOut(ours.document());
            QVERIFY2(now - shown < bound, qPrintable(QString::number(now - shown)));
            shown = now;
        }
        // Typed into the last line, that line alone is laid out again.
        QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Up);
        QTest::keyClick(window, Qt::Key_End);
        QCoreApplication::processEvents();
        shown = platform::charactersLaidOut(ours.document());
        QTest::keyClick(window, '2');
        QCoreApplication::processEvents();
        QCOMPARE(ours.shownText(), QStringLiteral("[s]\n") + line + QStringLiteral("\nk=v\nlast=12\n"));
        QVERIFY2(platform::charactersLaidOut(ours.document()) - shown < 100,
                 qPrintable(QString::number(platform::charactersLaidOut(ours.document()) - shown)));
    }

    void aScreenReaderReadsTheTextAsInAPlainEditor()
    {
        // Lines of words and sentences, one that wraps, an empty one, side by side with the
        // editor's own with a paragraph a line; compared at every position.
        const QString text = QStringLiteral("[section one]\nkey=first value. Second sentence here\n\n"
                                            "words at the start\nlong=") +
                             QStringLiteral("many words to wrap ").repeated(12) + QStringLiteral("\nlast line\n");
        SideBySide editors;
        QVERIFY(editors.show(text));
        platform::FileTextEdit &ours = editors.ours;
        QPlainTextEdit &plain = editors.plain;
        QAccessibleTextInterface *a = QAccessible::queryAccessibleInterface(&ours)->textInterface();
        QAccessibleTextInterface *b = QAccessible::queryAccessibleInterface(&plain)->textInterface();
        QVERIFY(a && b);
        QCOMPARE(a->characterCount(), b->characterCount());
        QCOMPARE(a->text(0, a->characterCount()), text);
        QCOMPARE(a->text(0, a->characterCount()), b->text(0, b->characterCount()));
        for (const auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                                    QAccessible::LineBoundary, QAccessible::ParagraphBoundary}) {
            for (int at = 0; at < a->characterCount(); ++at) {
                int startA = 0, endA = 0, startB = 0, endB = 0;
                const QString inA = a->textAtOffset(at, boundary, &startA, &endA);
                const QString inB = b->textAtOffset(at, boundary, &startB, &endB);
                if (startA != startB || endA != endB || inA != inB) {
                    qWarning() << "boundary" << boundary << "at" << at << inA << startA << endA << inB << startB
                               << endB;
                    QFAIL("a boundary differs");
                }
            }
        }
    }

    void theScrollBarGoesLineByLine()
    {
        TEditForm *doc = openLines(3000);
        QVERIFY(doc);
        const QString text = linesText(3000);
        QScrollBar *bar = doc->RE1->verticalScrollBar();
        // Every line counts, the empty one after the last line break too.
        QTRY_COMPARE(bar->maximum() + bar->pageStep(), 3001);
        bar->setValue(1500);
        QTRY_COMPARE(lineAt(text, doc->RE1->cursorForPosition(QPoint(2, 2)).position()), 1500);
        bar->setValue(2222);
        QTRY_COMPARE(lineAt(text, doc->RE1->cursorForPosition(QPoint(2, 2)).position()), 2222);

        // A new width lays the text out anew; the bar still goes line by line.
        doc->resize(doc->width() - 40, doc->height());
        QTRY_COMPARE(bar->maximum() + bar->pageStep(), 3001);
        bar->setValue(700);
        QTRY_COMPARE(lineAt(text, doc->RE1->cursorForPosition(QPoint(2, 2)).position()), 700);
    }
};

QTEST_MAIN(EditorLinesTest)
#include "tst_editorlines.moc"
