// A line too long for one paragraph of the editor's document is held in pieces, and still reads,
// edits, selects, finds and saves as the one line it is. Pieces are made tiny here, so that
// short lines are held in many.
#include "FrameFixture.h"
#include "SideBySide.h"
#include "WindowInput.h"
#include "platform/FileTextEdit.h"
#include "platform/FindDialog.h"
#include "platform/LinePieces.h"

#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QtTest>

namespace {

constexpr int charactersPerPiece = 8; // a line over 16 characters is held in pieces

const QString &fixture()
{
    static const QString text =
        QStringLiteral("[s]\nshort=1\nlong=alpha beta gamma delta epsilon zeta eta theta\nword=") +
        QString(40, QLatin1Char('x')) + QStringLiteral("\nend=2\n");
    return text;
}

// Where an editor shows a position of its text, in its viewport.
QPoint pointOf(const QPlainTextEdit *editor, int at)
{
    QTextCursor cursor(editor->document());
    if (const auto *ours = qobject_cast<const platform::FileTextEdit *>(editor)) {
        at = std::min(at, ours->textPosition(ours->textLength()));
        cursor.setPosition(ours->editorPosition(at));
    } else {
        cursor.setPosition(std::min(at, editor->document()->characterCount() - 1));
    }
    return editor->cursorRect(cursor).center();
}

// One step of a script as both editors get it through their windows.
void step(QPlainTextEdit *editor, const QString &what)
{
    using K = Qt::Key;
    static const QHash<QString, std::pair<K, Qt::KeyboardModifiers>> keys = {
        {QStringLiteral("R"), {Qt::Key_Right, Qt::NoModifier}},
        {QStringLiteral("L"), {Qt::Key_Left, Qt::NoModifier}},
        {QStringLiteral("SR"), {Qt::Key_Right, Qt::ShiftModifier}},
        {QStringLiteral("SL"), {Qt::Key_Left, Qt::ShiftModifier}},
        {QStringLiteral("CR"), {Qt::Key_Right, Qt::ControlModifier}},
        {QStringLiteral("CL"), {Qt::Key_Left, Qt::ControlModifier}},
        {QStringLiteral("SCR"), {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier}},
        {QStringLiteral("SCL"), {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier}},
        {QStringLiteral("BS"), {Qt::Key_Backspace, Qt::NoModifier}},
        {QStringLiteral("DEL"), {Qt::Key_Delete, Qt::NoModifier}},
        {QStringLiteral("CBS"), {Qt::Key_Backspace, Qt::ControlModifier}},
        {QStringLiteral("CDEL"), {Qt::Key_Delete, Qt::ControlModifier}},
        {QStringLiteral("RET"), {Qt::Key_Return, Qt::NoModifier}},
        {QStringLiteral("SRET"), {Qt::Key_Return, Qt::ShiftModifier}},
        {QStringLiteral("UNDO"), {Qt::Key_Z, Qt::ControlModifier}},
        {QStringLiteral("REDO"), {Qt::Key_Y, Qt::ControlModifier}},
        {QStringLiteral("COPY"), {Qt::Key_C, Qt::ControlModifier}},
        {QStringLiteral("CUT"), {Qt::Key_X, Qt::ControlModifier}},
        {QStringLiteral("PASTE"), {Qt::Key_V, Qt::ControlModifier}},
        {QStringLiteral("ALL"), {Qt::Key_A, Qt::ControlModifier}},
        {QStringLiteral("DOWN"), {Qt::Key_Down, Qt::NoModifier}},
        {QStringLiteral("HOME"), {Qt::Key_Home, Qt::ControlModifier}},
    };
    if (what.startsWith(QLatin1String("T:"))) {
        input::type(editor, what.mid(2));
        return;
    }
    // A click, a Shift+click, a double or a triple click at a position of the text, where
    // each editor shows it.
    const qsizetype colon = what.indexOf(QLatin1Char(':'));
    if (colon > 0) {
        const QString gesture = what.left(colon);
        const QPoint point = pointOf(editor, what.mid(colon + 1).toInt());
        // Both editors tell a triple click by the time since the double click, and the
        // window's clock by the events' times: both must have passed.
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        input::pause();
        if (gesture == QLatin1String("C"))
            input::click(editor->viewport(), point);
        else if (gesture == QLatin1String("SC"))
            input::click(editor->viewport(), point, Qt::LeftButton, Qt::ShiftModifier);
        else if (gesture == QLatin1String("DC"))
            input::doubleClick(editor->viewport(), point);
        else
            input::tripleClick(editor->viewport(), point);
        QCoreApplication::processEvents();
        return;
    }
    const auto key = keys.value(what);
    QVERIFY2(key.first != 0, qPrintable(what));
    input::key(editor, key.first, key.second);
    QCoreApplication::processEvents(); // the pieces are mended after each edit
}

} // namespace

class LinePiecesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FrameFixture> m_f;
    int m_defaultPiece = 0;

    // Gives both editors of a SideBySide each step through their windows, from the start of the
    // first long line, and compares them after every step: the text, the caret and the anchor,
    // the clipboard, whether there is anything to undo.
    static void actAlike(const QStringList &steps)
    {
        SideBySide editors;
        QVERIFY(editors.show(fixture(), QSize(900, 300))); // no line wraps in either
        // To the start of the first long line, which rows before it reach alike.
        for (QPlainTextEdit *editor : {static_cast<QPlainTextEdit *>(&editors.ours), &editors.plain}) {
            editor->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(editor));
            editor->setFocus();
            step(editor, QStringLiteral("HOME"));
            step(editor, QStringLiteral("DOWN"));
            step(editor, QStringLiteral("DOWN"));
        }
        QCOMPARE(editors.caretOfOurs(), editors.caretOfPlain());
        for (qsizetype i = 0; i < steps.size(); ++i) {
            // A click goes where both editors show its place.
            if (const qsizetype colon = steps[i].indexOf(QLatin1Char(':')); colon > 0 && !steps[i].startsWith(u'T')) {
                const int at = steps[i].mid(colon + 1).toInt();
                const auto shown = [at](const QPlainTextEdit &editor) {
                    return editor.viewport()->rect().adjusted(0, 0, 0, -4).contains(pointOf(&editor, at));
                };
                if (!shown(editors.ours) || !shown(editors.plain))
                    continue;
            }
            // Before the step: Qt's text and caret, and our paragraphs ('+' before a piece).
            QString paragraphs;
            for (QTextBlock b = editors.ours.document()->begin(); b.isValid(); b = b.next())
                paragraphs += (platform::continuesLine(b) ? QStringLiteral("+") : QStringLiteral("|")) + b.text();
            const QString before = QStringLiteral("%1 at %2, anchor %3; ours %4; ")
                                       .arg(editors.plain.toPlainText())
                                       .arg(editors.caretOfPlain().x())
                                       .arg(editors.caretOfPlain().y())
                                       .arg(paragraphs);
            QString clipboard[2];
            int side = 0;
            for (QPlainTextEdit *editor : {static_cast<QPlainTextEdit *>(&editors.ours), &editors.plain}) {
                editor->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(editor));
                step(editor, steps[i]);
                clipboard[side++] = QGuiApplication::clipboard()->text();
            }
            const QString where = QStringLiteral("step %1 (%2) of %3, from %4")
                                      .arg(i + 1)
                                      .arg(steps[i])
                                      .arg(steps.join(u' '))
                                      .arg(before);
            QVERIFY2(editors.ours.shownText() == editors.plain.toPlainText(),
                     qPrintable(where + QStringLiteral(": ") + editors.ours.shownText() + QStringLiteral(" against ") +
                                editors.plain.toPlainText()));
            QVERIFY2(editors.caretOfOurs() == editors.caretOfPlain(),
                     qPrintable(where + QStringLiteral(": caret and anchor %1 %2 against %3 %4")
                                            .arg(editors.caretOfOurs().x())
                                            .arg(editors.caretOfOurs().y())
                                            .arg(editors.caretOfPlain().x())
                                            .arg(editors.caretOfPlain().y())));
            QVERIFY2(clipboard[0] == clipboard[1], qPrintable(where + QStringLiteral(": ") + clipboard[0]));
            QVERIFY2(editors.ours.document()->isUndoAvailable() == editors.plain.document()->isUndoAvailable(),
                     qPrintable(where));
        }
        // However it was edited, no piece is empty, none is much longer than a piece, and the
        // text starts a line.
        for (QTextBlock block = editors.ours.document()->begin(); block.isValid(); block = block.next()) {
            QVERIFY(block.length() <= 4 * charactersPerPiece + 1);
            QVERIFY(!(platform::continuesLine(block) && block.length() == 1));
        }
        QVERIFY(!platform::continuesLine(editors.ours.document()->begin()));
    }

    TEditForm *openFixture()
    {
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("long.ini"), fixture().toUtf8()));
        if (doc)
            doc->RE1->setFocus();
        return doc;
    }

private Q_SLOTS:
    void init()
    {
        m_defaultPiece = platform::FileTextEdit::defaultCharactersPerPiece();
        platform::FileTextEdit::setDefaultCharactersPerPiece(charactersPerPiece);
        m_f = std::make_unique<FrameFixture>();
    }
    void cleanup()
    {
        m_f.reset();
        platform::FileTextEdit::setDefaultCharactersPerPiece(m_defaultPiece);
        QGuiApplication::clipboard()->clear();
    }

    void aLineInPiecesReadsAndSavesAsOne()
    {
        TEditForm *doc = openFixture();
        QVERIFY(doc);
        platform::FileTextEdit *editor = doc->RE1;
        QVERIFY(editor->document()->blockCount() > 10); // the two long lines are in pieces
        QCOMPARE(editor->shownText(), fixture());
        QCOMPARE(editor->fileText(), fixture());
        QCOMPARE(doc->EditorText(), fixture());
        QString inPieces;
        editor->fileTextInPieces([&inPieces](QStringView piece) {
            inPieces += piece;
            return true;
        });
        QCOMPARE(inPieces, fixture());
        QVERIFY(!editor->document()->isModified());
        QCOMPARE(editor->document()->availableUndoSteps(), 0);

        // A screen reader reads the one text, without the joins.
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(editor)->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), int(fixture().size()));
        QCOMPARE(text->text(0, text->characterCount()), fixture());
        const int word = int(fixture().indexOf(QLatin1String("epsilon")));
        int start = 0;
        int end = 0;
        QCOMPARE(text->textAtOffset(word + 3, QAccessible::WordBoundary, &start, &end), QStringLiteral("epsilon"));
        QCOMPARE(start, word);
        QCOMPARE(text->textAtOffset(word, QAccessible::ParagraphBoundary, &start, &end),
                 QStringLiteral("long=alpha beta gamma delta epsilon zeta eta theta"));

        // Saved, the file is what was read.
        doc->Save1->trigger();
        QFile file(m_f->dir().filePath(QStringLiteral("long.ini")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QString(fixture()).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    }

    // At the pieces' own length, a saved text goes a paragraph at a time: the joins are
    // left out there too.
    void aLineInPiecesOfTheirOwnLengthSavesAsOne()
    {
        platform::FileTextEdit::setDefaultCharactersPerPiece(m_defaultPiece);
        platform::FileTextEdit editor;
        const QString text =
            QStringLiteral("[s]\nk=") + QStringLiteral("ab cd ").repeated(m_defaultPiece) + QStringLiteral("\nend=1\n");
        editor.setFileText(text);
        QVERIFY(editor.document()->blockCount() >= 6);
        QCOMPARE(editor.textPosition(editor.textLength()), int(text.size()));
        QString inPieces;
        editor.fileTextInPieces([&inPieces](QStringView piece) {
            inPieces += piece;
            return true;
        });
        QVERIFY(inPieces == text);
        QVERIFY(editor.fileText() == text);
        QCOMPARE(editor.find(QStringLiteral("cd ab cd\nend"), 0, editor.textLength()),
                 editor.editorPosition(int(text.indexOf(QLatin1String("cd ab cd\nend")))));
    }

    // The keys that go by characters and words act on a line in pieces as on the line in a
    // paragraph of its own, in Qt's own editor: compared after every step. One difference is
    // deliberate: characters deleted one by one over a join are taken back by two undos, not
    // one, where a line editor makes them one step (a join comes every 65,536 characters).
    void keysActAsOnOneLine_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("right over every join") << QStringLiteral("R*60");
        QTest::newRow("left back over every join") << QStringLiteral("R*60 L*60");
        QTest::newRow("selecting over joins, copied") << QStringLiteral("R*3 SR*30 COPY L SL*2 COPY");
        QTest::newRow("cut and pasted elsewhere") << QStringLiteral("R*3 SR*30 CUT R*40 PASTE");
        QTest::newRow("backspace over joins") << QStringLiteral("R*45 BS*40");
        QTest::newRow("delete over joins") << QStringLiteral("R*3 DEL*40");

        QTest::newRow("word moves") << QStringLiteral("CR*12 CL*12");
        QTest::newRow("word selections") << QStringLiteral("SCR*9 SCL*3");
        QTest::newRow("word deletes") << QStringLiteral("R*30 CBS*4 CDEL*3");
        QTest::newRow("the long word") << QStringLiteral("R*62 CR CR CL CBS");
        QTest::newRow("line breaks typed in pieces") << QStringLiteral("R*9 RET R*7 RET T:x SRET R*8 RET BS");
        QTest::newRow("typing grows a piece") << QStringLiteral("R*10 T:aaaaaaaaaaaaaaaaaaaa R*8 UNDO REDO");
        QTest::newRow("pasting lines into a piece") << QStringLiteral("R*13 SR*9 COPY R*4 PASTE R*2 PASTE UNDO");
        QTest::newRow("a deletion over joins undone and redone") << QStringLiteral("R*3 SR*30 DEL UNDO REDO UNDO");
        QTest::newRow("all deleted and put back") << QStringLiteral("ALL DEL UNDO R*5");
        QTest::newRow("the lines joined and parted") << QStringLiteral("BS R*52 DEL RET UNDO UNDO");
    }
    void keysActAsOnOneLine()
    {
        QFETCH(QString, script);
        QStringList steps;
        for (const QString &token : script.split(QLatin1Char(' '))) {
            const QStringList parts = token.split(QLatin1Char('*'));
            for (int i = 0, times = parts.size() > 1 ? parts[1].toInt() : 1; i < times; ++i)
                steps.append(parts[0]);
        }
        actAlike(steps);
    }

    // Random sequences of the same keys, with fixed seeds; without undo, and without
    // Shift+Return, which gives Qt's editor a line break within its paragraph.
    void randomKeysActAsOnOneLine_data()
    {
        QTest::addColumn<quint32>("seed");
        // By hand: QUENVAR_PIECES_SEEDS=first:count runs those seeds instead.
        const QStringList range = qEnvironmentVariable("QUENVAR_PIECES_SEEDS").split(QLatin1Char(':'));
        const quint32 first = range.size() == 2 ? range[0].toUInt() : 1;
        const quint32 count = range.size() == 2 ? range[1].toUInt() : 8;
        for (quint32 seed = first; seed < first + count; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }
    void randomKeysActAsOnOneLine()
    {
        QFETCH(quint32, seed);
        static const QStringList keys = {QStringLiteral("R"),    QStringLiteral("R"),    QStringLiteral("L"),
                                         QStringLiteral("L"),    QStringLiteral("SR"),   QStringLiteral("SL"),
                                         QStringLiteral("CR"),   QStringLiteral("CL"),   QStringLiteral("SCR"),
                                         QStringLiteral("SCL"),  QStringLiteral("BS"),   QStringLiteral("DEL"),
                                         QStringLiteral("CBS"),  QStringLiteral("CDEL"), QStringLiteral("RET"),
                                         QStringLiteral("RET"),  QStringLiteral("T:q"),  QStringLiteral("T:w "),
                                         QStringLiteral("COPY"), QStringLiteral("CUT"),  QStringLiteral("PASTE")};
        static const QStringList gestures = {QStringLiteral("C"), QStringLiteral("SC"), QStringLiteral("DC"),
                                             QStringLiteral("TC")};
        // By hand, QUENVAR_PIECES_CLICKS=1 mixes in clicks, Shift+clicks, double and triple
        // clicks where both editors show a place of the text.
        const bool clicks = qEnvironmentVariableIntValue("QUENVAR_PIECES_CLICKS") != 0;
        QRandomGenerator random(seed);
        QStringList steps;
        for (int i = 0; i < 150; ++i) {
            if (clicks && random.bounded(6) == 0)
                steps.append(gestures.at(int(random.bounded(quint32(gestures.size())))) + QLatin1Char(':') +
                             QString::number(random.bounded(int(fixture().size()))));
            else
                steps.append(keys.at(int(random.bounded(quint32(keys.size())))));
        }
        actAlike(steps);
    }

    // A file's own separators, which go into the document as stand-ins, come back as they were
    // from a line held in pieces: saved, copied and pasted.
    void aLineInPiecesKeepsTheFilesOwnSeparators()
    {
        const QString line = QStringLiteral("k=") + QStringLiteral("ab\u2029cd\u2028ef\uFDD0g ").repeated(8);
        const QString text = QStringLiteral("[s]\n") + line + QStringLiteral("\nend=1\n");
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("odd.ini"), text.toUtf8()));
        QVERIFY(doc);
        platform::FileTextEdit *editor = doc->RE1;
        editor->setFocus();
        QVERIFY(editor->document()->blockCount() > 5);
        QCOMPARE(editor->fileText(), text);
        input::key(editor, Qt::Key_A, Qt::ControlModifier);
        input::key(editor, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        input::key(editor, Qt::Key_End, Qt::ControlModifier);
        input::key(editor, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(editor->fileText(), text + text);
    }

    void clicksSelectTheWordAndTheLineAcrossPieces()
    {
        TEditForm *doc = openFixture();
        QVERIFY(doc);
        platform::FileTextEdit *editor = doc->RE1;
        const QString longWord = QString(40, QLatin1Char('x'));
        const int wordStart = int(fixture().indexOf(longWord));
        QTextCursor at(editor->document());
        at.setPosition(editor->editorPosition(wordStart + 21));
        const QPoint middle = editor->cursorRect(at).center();
        input::doubleClick(editor->viewport(), middle);
        QTextCursor selection = editor->textCursor();
        QCOMPARE(editor->shownText(selection.selectionStart(), selection.selectionEnd()), longWord);
        input::pause();
        input::tripleClick(editor->viewport(), middle);
        selection = editor->textCursor();
        QCOMPARE(editor->shownText(selection.selectionStart(), selection.selectionEnd()),
                 QStringLiteral("word=") + longWord + QLatin1Char('\n'));
    }

    void findNextFindsTextAcrossJoins()
    {
        TEditForm *doc = openFixture();
        QVERIFY(doc);
        platform::FileTextEdit *editor = doc->RE1;
        for (const QString &needle : {QStringLiteral("GAMMA DELTA EPSILON"), QString(33, QLatin1Char('x'))}) {
            doc->Text1->trigger();
            doc->FTD->searchBox()->setText(needle);
            doc->FTD->findNextButton()->click();
            const QTextCursor selection = editor->textCursor();
            QCOMPARE(editor->shownText(selection.selectionStart(), selection.selectionEnd()).toUpper(),
                     needle.toUpper());
        }
    }

    void anOverLongLinePastedIsCutIntoPieces()
    {
        TEditForm *doc = openFixture();
        QVERIFY(doc);
        platform::FileTextEdit *editor = doc->RE1;
        const int blocks = editor->document()->blockCount();
        const QString pasted = QStringLiteral("new=") + QStringLiteral("0123456789").repeated(10) + QLatin1Char('\n');
        QGuiApplication::clipboard()->setText(pasted);
        input::key(editor, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(editor->shownText(), pasted + fixture());
        QVERIFY(editor->document()->blockCount() > blocks + 5);
        for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next())
            QVERIFY(block.length() <= 2 * charactersPerPiece + 1);
        // One undo takes the paste away, pieces and all.
        input::key(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->shownText(), fixture());
        QCOMPARE(editor->document()->blockCount(), blocks);
        QVERIFY(!editor->document()->isModified());
    }

    // Pieces end where one character as the user sees it ends: never within a surrogate pair
    // or before a combining mark, and after a space where one is near.
    void piecesEndBetweenCharactersAsShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("end");
        QTest::newRow("after a space near the end") << QStringLiteral("abcdef gh") << 7;
        QTest::newRow("anywhere in a word") << QStringLiteral("abcdefghijkl") << 8;
        QTest::newRow("not before a combining mark") << QStringLiteral("abcdefge\u0301ijk") << 7;
        QTest::newRow("not within a surrogate pair") << QStringLiteral("abcdefg\U0001F600ijk") << 7;
        QTest::newRow("not within a flag") << QStringLiteral("abcdef\U0001F1E9\U0001F1EAxyz") << 6;
    }
    void piecesEndBetweenCharactersAsShown()
    {
        QFETCH(QString, text);
        QFETCH(int, end);
        QCOMPARE(platform::pieceEnd(reinterpret_cast<const char16_t *>(text.utf16()), text.size(), 8), qsizetype(end));
    }

    void aLineOfCombinedCharactersIsHeldWhole()
    {
        QString line = QStringLiteral("k=");
        for (int i = 0; i < 30; ++i)
            line += QStringLiteral("e\u0301\U0001F600");
        const QString text = QStringLiteral("[s]\n") + line + QLatin1Char('\n');
        TEditForm *doc = m_f->open(m_f->file(QStringLiteral("marks.ini"), text.toUtf8()));
        QVERIFY(doc);
        platform::FileTextEdit *editor = doc->RE1;
        QCOMPARE(editor->fileText(), text);
        for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
            if (!platform::continuesLine(block))
                continue;
            const QChar first = block.text().at(0);
            QVERIFY(!first.isLowSurrogate() && !first.isMark());
        }
    }
};

QTEST_MAIN(LinePiecesTest)
#include "tst_linepieces.moc"
