// The file text editor: lines grouped into paragraphs, invisibly, and stand-ins for the
// characters that the document would change.
#include "platform/FileTextEdit.h"

#include "platform/FileDrops.h"
#include "platform/FileTextAccessible.h"
#include "platform/LineGrouping.h"
#include "platform/LinePieces.h"
#include "platform/LineSpacedLayout.h"
#include "platform/TextSnapshot.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The character format property that marks a stand-in with the character it stands for.
constexpr int standsForProperty = QTextFormat::UserProperty + 0x2029;

// The document makes paragraph breaks of U+2029, U+FDD0 and U+FDD1; a U+2028 of the file's
// own would read back as one of the line breaks that join a paragraph's lines.
bool changedByDocument(char16_t c)
{
    return c == paragraphSeparator || c == lineSeparator || c == 0xFDD0 || c == 0xFDD1;
}

char16_t standInFor(char16_t original)
{
    return original == paragraphSeparator || original == lineSeparator ? lineSeparator : char16_t(0xFFFD);
}

// A paragraph holds this many lines unless told otherwise (see LineGrouping.h).
int s_defaultLinesPerParagraph = 32;
// An over-long line is held in pieces of about this many characters (see LinePieces.h): Qt
// lays out one in a few milliseconds, and a line up to twice as long stays whole.
int s_defaultCharactersPerPiece = 1 << 16;

} // namespace

FileTextEdit::FileTextEdit(QWidget *parent)
    : QPlainTextEdit(parent),
      m_linesPerParagraph(s_defaultLinesPerParagraph),
      m_charactersPerPiece(s_defaultCharactersPerPiece)
{
    static const bool accessible = (QAccessible::installFactory(fileTextAccessible), true);
    Q_UNUSED(accessible);
    // The document is set up as the editor sets up its own: laid out for the viewport's
    // fonts, and not before the editor gives it a width.
    auto *lines = new QTextDocument(this);
    lines->setDocumentLayout(newLineSpacedLayout(lines));
    lines->setTextWidth(-1);
    lines->documentLayout()->setPaintDevice(viewport());
    lines->setDefaultFont(font());
    setDocument(lines);
    // What the user types takes the format of the character before it; a stand-in's mark
    // must not spread to it.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &FileTextEdit::dropStandInFormatAtCaret);
    // A page turned after another keeps the caret where it stood in the view before the first.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!m_turningPage)
            m_pageCaretY.reset();
        collapseSelectedJoin();
    });
    connect(document(), &QTextDocument::contentsChange, this, [this](int from, int charsRemoved, int charsAdded) {
        if (m_holdsJoins && !m_loading) {
            if (charsRemoved > 0 && !m_mending) // the mending sets the formats itself
                keepJoinsOf(from);
            m_joins.follow(*document(), from, charsRemoved, charsAdded);
        }
        followOffers(from, charsRemoved, charsAdded);
        ++m_revision;
        m_characters = document()->characterCount();
        if (!m_loading)
            paragraphsChanged(from, charsAdded);
    });
    // A selection copied to the clipboard is the text as it was then.
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            keepOffer(QGuiApplication::clipboard()->mimeData(mode));
    });
}

FileTextEdit::~FileTextEdit()
{
    // What the editor offered stays what it was once the editor is gone.
    for (const QPointer<OfferedText> &offer : std::as_const(m_offers)) {
        if (offer && offer->isLive())
            offer->keep(snapshot(offer->from(), offer->to()));
    }
}

void FileTextEdit::setDefaultLinesPerParagraph(int lines)
{
    s_defaultLinesPerParagraph = std::max(1, lines);
}

int FileTextEdit::defaultLinesPerParagraph()
{
    return s_defaultLinesPerParagraph;
}

void FileTextEdit::setDefaultCharactersPerPiece(int characters)
{
    s_defaultCharactersPerPiece = std::max(2, characters);
}

int FileTextEdit::defaultCharactersPerPiece()
{
    return s_defaultCharactersPerPiece;
}

void FileTextEdit::setFileText(QString text)
{
    QList<qsizetype> positions;
    QList<char16_t> originals;
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        if (changedByDocument(units[i])) {
            positions.append(i);
            originals.append(units[i]);
        }
    }
    if (!positions.isEmpty()) {
        char16_t *writable = reinterpret_cast<char16_t *>(text.data());
        for (qsizetype i : positions)
            writable[i] = standInFor(writable[i]);
    }
    m_holdsStandIns = false;
    // A scroll bar that appears once the text is in narrows the editor, and the editor then
    // lays out every paragraph again, keeping a layout object for each: hundreds of bytes per
    // line of a large file. With the bar there from the start, the width never changes.
    const Qt::ScrollBarPolicy policy = verticalScrollBarPolicy();
    if (policy == Qt::ScrollBarAsNeeded)
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The document's own setPlainText: the editor's would then give every character its
    // current format in a second pass over the whole text, a quarter of the time for nothing.
    qsizetype longestLine = 0;
    std::vector<int> linesOfParagraph =
        groupLines(text, m_linesPerParagraph, WrapEstimate::of(this), &longestLine, m_charactersPerPiece);
    std::vector<int> continuing;
    if (longestLine > 2 * qsizetype(m_charactersPerPiece))
        continuing = cutLongParagraphs(text, linesOfParagraph, m_charactersPerPiece);
    m_holdsJoins = !continuing.empty();
    m_joins.set({});
    QTextDocument *doc = document();
    // Without a caret while the text goes in, as the editor's own setPlainText does: a caret
    // would be carried to the end, and putting it back at the start would then lay out the
    // paragraphs on the way there.
    setTextCursor(QTextCursor());
    m_loading = true; // the lines of each paragraph are counted as they are grouped
    doc->setPlainText(text);
    text = QString(); // the document holds its own copy
    if (!continuing.empty()) {
        // Which paragraphs continue a line is part of loading, not an edit to undo.
        const bool undo = doc->isUndoRedoEnabled();
        doc->setUndoRedoEnabled(false);
        QTextCursor cursor(doc);
        cursor.beginEditBlock();
        std::vector<int> joins;
        joins.reserve(continuing.size());
        for (const int number : continuing) {
            const QTextBlock block = doc->findBlockByNumber(number);
            cursor.setPosition(block.position());
            cursor.setBlockFormat(continuingFormat(block.blockFormat()));
            joins.push_back(block.position() - 1);
        }
        cursor.endEditBlock();
        doc->setUndoRedoEnabled(undo);
        m_joins.set(std::move(joins));
    }
    m_loading = false;
    countLines(linesOfParagraph);
    setVerticalScrollBarPolicy(policy);
    if (!positions.isEmpty()) {
        // The stand-ins' places in the document: the joins of lines held in pieces come between.
        if (!continuing.empty()) {
            for (qsizetype &position : positions)
                position = editorPosition(int(position));
        }
        markStandIns(positions, originals);
    }
    // As the editor's own setPlainText leaves it: the caret at the start, nothing modified.
    setTextCursor(QTextCursor(doc));
    doc->setModified(false);
}

void FileTextEdit::countLines(const std::vector<int> &linesOfParagraph)
{
    // Until a paragraph is laid out, the editor counts it as one line for its scroll bar;
    // told how many lines each holds, the bar measures the text as a line per line break.
    QTextDocument *doc = document();
    QTextBlock block = doc->begin();
    for (const int lines : linesOfParagraph) {
        if (!block.isValid())
            break;
        // A paragraph already laid out counts its lines, as many as its line breaks or more
        // (wrapped); asking for its layout would make one for every paragraph.
        block.setUserState(lines);
        if (block.lineCount() < lines)
            block.setLineCount(lines);
        block = block.next();
    }
    // The line counts are the document's size, which its editor learns from this signal.
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    Q_EMIT layout->documentSizeChanged(layout->documentSize());
}

namespace {

int countOf(QStringView text, char16_t c)
{
    // Over runs of a fixed length, which the compiler makes a few vector instructions each.
    constexpr qsizetype run = 64;
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype length = text.size();
    int count = 0;
    qsizetype i = 0;
    for (; i + run <= length; i += run) {
        quint16 inRun = 0;
        for (qsizetype k = 0; k < run; ++k)
            inRun = quint16(inRun + (units[i + k] == c));
        count += inRun;
    }
    for (; i < length; ++i)
        count += int(units[i] == c);
    return count;
}

} // namespace

// Counts a paragraph that is not laid out as the lines it holds, for the scroll bar; gives
// whether the count changed.
bool FileTextEdit::countLinesOf(QTextBlock block)
{
    const int lines = block.userState();
    if (lines <= 1 || !block.isVisible() || block.layout()->lineCount() > 0 || block.lineCount() >= lines)
        return false;
    block.setLineCount(lines);
    return true;
}

void FileTextEdit::paragraphsChanged(int from, int charsAdded)
{
    // An undo may put back every paragraph of the document: each is looked at once, its text
    // taken once, and its position counted on rather than looked up.
    QTextDocument *doc = document();
    QTextBlock last = doc->findBlock(from + charsAdded);
    if (!last.isValid())
        last = doc->lastBlock();
    QTextBlock block = doc->findBlock(from);
    bool countsChanged = false;
    for (int position = block.position(); block.isValid(); position += block.length(), block = block.next()) {
        const QString paragraph = block.text();
        // The lines that each paragraph holds are kept with it, for the scroll bar after the
        // editor lays its text out anew.
        const int lines = countOf(paragraph, lineSeparator) + 1;
        block.setUserState(lines);
        // The editor counts the paragraphs of an edit as one line each until they are laid out.
        countsChanged |= countLinesOf(block);
        // A paragraph grown over-long is cut into pieces, and a piece left empty goes. Typing
        // grows a piece a character at a time, and each cut would end the step that an undo
        // takes back: a piece may grow to twice as long by it.
        const qsizetype longest = qsizetype(m_charactersPerPiece) * (charsAdded > 1 ? 2 : 4);
        if ((lines == 1 && paragraph.size() > longest) ||
            (m_holdsJoins && ((continuesLine(block) && (paragraph.isEmpty() || block == doc->begin())) ||
                              (paragraph.isEmpty() && continuesLine(block.next()))))) {
            const bool restoring =
                std::any_of(m_joinsToRestore.cbegin(), m_joinsToRestore.cend(),
                            [position](const auto &join) { return join.first.position() == position; });
            if (!restoring) { // else looked at again once restored
                QTextCursor at(doc);
                at.setPosition(position);
                m_piecesToMend.append(at);
            }
        }
        // A line that the user made run right to left, or over-long, goes into a paragraph of
        // its own, as it would have when the file was read; once the edit is done, as part of it
        // for undo.
        if (charsAdded > 0 && lines > 1) {
            const int at = std::max(from, position);
            const qsizetype within = at - position;
            const qsizetype start = within > 0 ? paragraph.lastIndexOf(QChar(lineSeparator), within - 1) + 1 : 0;
            qsizetype end = paragraph.indexOf(QChar(lineSeparator), within);
            if (end < 0)
                end = paragraph.size();
            if (end - start > longest ||
                mayRunRightToLeft(reinterpret_cast<const char16_t *>(paragraph.utf16()) + start, end - start)) {
                QTextCursor line(doc);
                line.setPosition(at);
                m_linesToSeparate.append(line);
            }
        }
        if (block == last)
            break;
    }
    if (countsChanged) {
        QAbstractTextDocumentLayout *layout = doc->documentLayout();
        Q_EMIT layout->documentSizeChanged(layout->documentSize());
    }
    // The first line stands alone too: the editor measures the rows of the first paragraph
    // from above the document's top margin when it scrolls one into view, which is right only
    // for the first line.
    const QTextBlock first = doc->begin();
    if (from < first.length() && first.userState() > 1)
        m_separateFirstLine = true;
    if (!m_linesToSeparate.isEmpty() || m_separateFirstLine)
        QTimer::singleShot(0, this, &FileTextEdit::separateLines);
    if (!m_piecesToMend.isEmpty() || !m_joinsToRestore.isEmpty())
        QTimer::singleShot(0, this, &FileTextEdit::mendPieces);
}

void FileTextEdit::keepJoinsOf(int from)
{
    // The document gives a paragraph whose text a removal took from its start on the format
    // of the paragraph where the removal ended: a piece's mark, or a line's start, would pass
    // from one to the other, and a line break become a join or a join a line break. The break
    // before the paragraph left is as it was; the joins, not yet moved along, still tell it.
    const QTextBlock block = document()->findBlock(from);
    if (!block.isValid())
        return;
    const bool joined = block.position() > 0 && m_joins.isJoin(block.position() - 1);
    if (continuesLine(block) == joined)
        return;
    QTextCursor at(document());
    at.setPosition(block.position());
    m_joinsToRestore.append({at, joined});
}

void FileTextEdit::separateLines()
{
    const QList<QTextCursor> lines = std::exchange(m_linesToSeparate, {});
    const bool firstLine = std::exchange(m_separateFirstLine, false);
    QTextDocument *doc = document();
    // What an undo puts back, or a redo, is left as it was: a break put in now would join the
    // step that was undone, or the one before it.
    if (doc->availableRedoSteps() > 0)
        return;
    // The line separators beside each line: a file's own U+2028, which stands in the document
    // as one, stays what it is.
    const auto separatesLines = [doc](int position) {
        QTextCursor character(doc);
        character.setPosition(position);
        character.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        return doc->characterAt(position) == QChar(lineSeparator) &&
               !character.charFormat().hasProperty(standsForProperty);
    };
    std::vector<int> breaks;
    for (const QTextCursor &at : lines) {
        const QTextBlock block = at.block();
        if (!block.isValid() || block.userState() <= 1)
            continue;
        const LineSpan line = lineAround(at);
        if (line.end < block.position() + block.length() - 1 && separatesLines(line.end))
            breaks.push_back(line.end);
        if (line.start > block.position() && separatesLines(line.start - 1))
            breaks.push_back(line.start - 1);
    }
    if (firstLine) {
        const QTextBlock first = doc->begin();
        const QString text = first.text();
        for (qsizetype i = text.indexOf(QChar(lineSeparator)); i >= 0; i = text.indexOf(QChar(lineSeparator), i + 1)) {
            if (separatesLines(first.position() + int(i))) {
                breaks.push_back(first.position() + int(i));
                break;
            }
        }
    }
    if (breaks.empty())
        return;
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    // A break put in where the caret stands would carry it past; each goes in for the
    // character it takes, so the caret is put back where it was.
    const QTextCursor caret = textCursor();
    const int caretAnchor = caret.anchor();
    const int caretPosition = caret.position();
    // Each becomes a paragraph break, one position for one, as part of the edit for undo.
    QTextCursor edit(doc);
    edit.joinPreviousEditBlock();
    QTextCharFormat plain = edit.charFormat();
    plain.clearProperty(standsForProperty);
    for (const int position : breaks) {
        edit.setPosition(position);
        const QTextBlockFormat format = lineStartFormat(edit.blockFormat());
        edit.deleteChar();
        edit.insertBlock(format, plain);
    }
    edit.endEditBlock();
    QTextCursor back = textCursor();
    back.setPosition(caretAnchor);
    back.setPosition(caretPosition, QTextCursor::KeepAnchor);
    setTextCursor(back);
}

void FileTextEdit::mendPieces()
{
    const QList<QTextCursor> edited = std::exchange(m_piecesToMend, {});
    const QList<std::pair<QTextCursor, bool>> restored = std::exchange(m_joinsToRestore, {});
    QTextDocument *doc = document();
    // What an undo or a redo puts back is left as it was (see separateLines).
    if (doc->availableRedoSteps() > 0)
        return;
    const QScopedValueRollback mending(m_mending, true);
    QTextCursor edit(doc);
    bool editing = false;
    // First the breaks that a removal changed put back; the paragraphs are looked at anew after.
    std::vector<QTextBlock> restoredBlocks;
    for (const auto &[at, joined] : restored) {
        const QTextBlock block = at.block();
        if (at.isNull() || block.position() != at.position() || continuesLine(block) == joined)
            continue;
        if (!editing) {
            edit.joinPreviousEditBlock();
            editing = true;
        }
        edit.setPosition(block.position());
        edit.setBlockFormat(joined ? continuingFormat(block.blockFormat()) : lineStartFormat(block.blockFormat()));
        restoredBlocks.push_back(block);
    }
    if (editing) { // the joins are moved along before the caret is measured by them
        edit.endEditBlock();
        editing = false;
    }
    std::vector<QTextBlock> blocks;
    for (const QTextCursor &at : edited) {
        if (!at.isNull() && std::find(restoredBlocks.begin(), restoredBlocks.end(), at.block()) == restoredBlocks.end())
            blocks.push_back(at.block());
    }
    std::sort(blocks.begin(), blocks.end(), [](const QTextBlock &a, const QTextBlock &b) { return a < b; });
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    // The caret stays where it is in the text, which the joins are no part of.
    const QTextCursor caret = textCursor();
    const int anchor = textPosition(caret.anchor());
    const int position = textPosition(caret.position());
    // From the last paragraph to the first, so that the positions of those before stand.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        const QTextBlock block = *it;
        if (!block.isValid())
            continue;
        const QString text = block.text();
        if (!editing) {
            edit.joinPreviousEditBlock();
            editing = true;
        }
        if (continuesLine(block) && block == doc->begin()) {
            edit.setPosition(block.position());
            edit.setBlockFormat(lineStartFormat(block.blockFormat()));
        } else if (text.isEmpty() && (continuesLine(block) || continuesLine(block.next()))) {
            // The empty paragraph goes with the break on one side of it, the join; the
            // paragraph left keeps the format of the one that starts there. (The document
            // gives a paragraph joined to an empty one before it the other's format.)
            const bool continuing = continuesLine(block);
            const QTextBlock kept = continuing ? block.previous() : block.next();
            const QTextBlockFormat format = continuing ? kept.blockFormat() : lineStartFormat(kept.blockFormat());
            edit.setPosition(continuing ? block.position() - 1 : block.position());
            edit.deleteChar();
            edit.setBlockFormat(format);
            continue;
        }
        if (block.userState() <= 1)
            cutIntoPieces(edit, block, text);
    }
    if (!editing)
        return;
    edit.endEditBlock();
    QTextCursor back = textCursor();
    back.setPosition(editorPosition(anchor));
    back.setPosition(editorPosition(position), QTextCursor::KeepAnchor);
    setTextCursor(back);
}

void FileTextEdit::cutIntoPieces(QTextCursor &edit, const QTextBlock &block, const QString &text)
{
    // A paragraph of one line, text its text: cut where it is over twice a piece long.
    const qsizetype longest = 2 * qsizetype(m_charactersPerPiece);
    if (text.size() <= longest)
        return;
    std::vector<qsizetype> ends;
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    for (qsizetype at = 0; text.size() - at > longest;) {
        at += pieceEnd(units + at, text.size() - at, m_charactersPerPiece);
        ends.push_back(at);
    }
    // From the last cut to the first, so that the positions of those before stand.
    m_holdsJoins = true; // from now on the joins are followed
    const QTextBlockFormat continuing = continuingFormat(block.blockFormat());
    for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
        edit.setPosition(block.position() + int(*end));
        QTextCharFormat plain = edit.charFormat();
        plain.clearProperty(standsForProperty);
        edit.insertBlock(continuing, plain);
    }
}

void FileTextEdit::restoreLineCounts()
{
    // When its width or font changes, the editor forgets how its paragraphs were laid out and
    // counts each as one line until it is laid out again; for the scroll bar each counts as
    // many lines as it holds, as a paragraph for each line would.
    if (m_linesPerParagraph <= 1)
        return;
    QTextDocument *doc = document();
    bool changed = false;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        changed |= countLinesOf(block);
    if (changed) {
        QAbstractTextDocumentLayout *layout = doc->documentLayout();
        Q_EMIT layout->documentSizeChanged(layout->documentSize());
    }
}

void FileTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    restoreLineCounts();
}

void FileTextEdit::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        restoreLineCounts();
}

void FileTextEdit::markStandIns(const QList<qsizetype> &positions, const QList<char16_t> &originals)
{
    // The document's positions are the text's: one position per '\n' as per character.
    QTextDocument *doc = document();
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false); // marking is part of loading, not an edit to undo
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (qsizetype i = 0; i < positions.size();) {
        qsizetype end = i + 1; // runs of the same original are marked at once
        while (end < positions.size() && positions[end] == positions[end - 1] + 1 && originals[end] == originals[i])
            ++end;
        cursor.setPosition(int(positions[i]));
        cursor.setPosition(int(positions[end - 1] + 1), QTextCursor::KeepAnchor);
        QTextCharFormat mark;
        mark.setProperty(standsForProperty, int(originals[i]));
        cursor.mergeCharFormat(mark);
        i = end;
    }
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    m_holdsStandIns = true;
    dropStandInFormatAtCaret();
}

QString FileTextEdit::fileText() const
{
    return lineBrokenText(Originals);
}

void FileTextEdit::fileTextInPieces(const std::function<bool(QStringView)> &take) const
{
    constexpr qsizetype pieceLength = qsizetype(1) << 19; // characters: a megabyte
    const QTextDocument *doc = document();
    // Each paragraph's text costs the document some walks through its trees, about a
    // microsecond; a copy of the whole text about two nanoseconds a character, most of it for
    // the fresh memory. A text of short paragraphs (lines that stand alone) is copied whole.
    if (qsizetype(doc->blockCount()) * 256 > qsizetype(textLength())) {
        const QString text = fileText();
        for (qsizetype from = 0; from < text.size(); from += pieceLength) {
            if (!take(QStringView(text).mid(from, pieceLength)))
                return;
        }
        return;
    }
    QString piece;
    piece.reserve(pieceLength + 4096);
    for (QTextBlock block = doc->begin(); block.isValid();) {
        const QTextBlock next = block.next();
        if (m_holdsStandIns) {
            piece += lineBrokenText(Originals, block.position(), block.position() + block.length() - 1);
        } else {
            const qsizetype start = piece.size();
            piece += block.text();
            separatorsToLineBreaks(reinterpret_cast<char16_t *>(piece.data()) + start, piece.size() - start);
        }
        if (next.isValid() && !(m_holdsJoins && continuesLine(next)))
            piece += QLatin1Char('\n');
        if (piece.size() >= pieceLength || !next.isValid()) {
            if (!take(piece))
                return;
            piece.resize(0); // the memory stays for the next piece
        }
        block = next;
    }
}

QString FileTextEdit::shownText() const
{
    return lineBrokenText(StandIns);
}

QString FileTextEdit::lineBrokenText(StandInsAs standIns, int from, int to) const
{
    const std::pair<int, int> range = clampedRange(from, to);
    QString text = documentText(range.first, range.second);
    breakLines(text, standInsWithin(range.first, range.second, standIns));
    m_joins.remove(text, range.first, range.second);
    return text;
}

std::pair<int, int> FileTextEdit::clampedRange(int from, int to) const
{
    const int length = textLength();
    to = to < 0 ? length : std::min(to, length);
    return {std::clamp(from, 0, to), to};
}

QString FileTextEdit::documentText(int from, int to) const
{
    // The document's own text, a paragraph separator for each paragraph's end: for the whole
    // text, a single copy of it.
    QTextDocument *doc = document();
    if (from == 0 && to == textLength())
        return doc->toRawText();
    QTextCursor range(doc);
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    return range.selectedText();
}

std::vector<StandIn> FileTextEdit::standInsWithin(int from, int to, StandInsAs standIns) const
{
    // Where the stand-ins of [from, to) are, counted from its start, and what each is to be.
    std::vector<StandIn> found;
    if (!m_holdsStandIns)
        return found;
    const QTextDocument *doc = document();
    const QTextBlock last = doc->findBlock(to);
    for (QTextBlock block = doc->findBlock(from); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QVariant original = fragment.charFormat().property(standsForProperty);
            if (!original.isValid())
                continue;
            // Only the stand-in itself: a character typed next to one may carry its mark.
            const auto standsFor = char16_t(original.toInt());
            const char16_t standIn = standInFor(standsFor);
            const QString text = fragment.text();
            const int begin = std::max(fragment.position(), from);
            const int end = std::min(fragment.position() + fragment.length(), to);
            for (int at = begin; at < end; ++at) {
                if (text.at(at - fragment.position()) == QChar(standIn))
                    found.push_back({at - from, standIns == Originals ? standsFor : standIn});
            }
        }
        if (block == last)
            break;
    }
    return found;
}

std::shared_ptr<const TextSnapshot> FileTextEdit::snapshot(int from, int to) const
{
    // A selection is offered to the window system as it is made, and again when it is
    // copied: both offers share one copy while the document stays as it was.
    const std::pair<int, int> range = clampedRange(from, to);
    TakenText &taken = m_lastTaken;
    if (std::shared_ptr<const TextSnapshot> kept = taken.text.lock()) {
        if (taken.revision == m_revision && taken.from == range.first && taken.to == range.second)
            return kept;
    }
    auto made = std::make_shared<const TextSnapshot>(*document(), range.first, range.second,
                                                     standInsWithin(range.first, range.second, Originals),
                                                     m_joins.within(range.first, range.second));
    taken = {made, m_revision, range.first, range.second};
    return made;
}

void FileTextEdit::dropStandInFormatAtCaret()
{
    if (!m_holdsStandIns || textCursor().hasSelection())
        return;
    QTextCharFormat format = currentCharFormat();
    if (!format.hasProperty(standsForProperty))
        return;
    format.clearProperty(standsForProperty);
    setCurrentCharFormat(format);
}

int FileTextEdit::textLength() const
{
    return document()->characterCount() - 1; // the document's last paragraph break is no text
}

int FileTextEdit::find(const QString &needle, int start, int length) const
{
    // The document's own text has a paragraph or a line separator for each line break where
    // shownText() has '\n', and is otherwise the same: a needle without line breaks finds the
    // same there, without a second pass over a big text.
    if (needle.contains(QChar(paragraphSeparator)))
        return -1; // the shown text holds none
    if (!m_joins.isEmpty()) {
        // The text without its joins, where a match may run across one.
        const int from = textPosition(start);
        const int to = textPosition(start + length);
        const auto pos = shownText().indexOf(needle, from, Qt::CaseInsensitive);
        return pos >= 0 && pos + needle.size() <= to ? editorPosition(int(pos)) : -1;
    }
    const QString text = needle.contains(QLatin1Char('\n')) || needle.contains(QChar(lineSeparator))
                             ? shownText()
                             : document()->toRawText();
    const auto pos = text.indexOf(needle, start, Qt::CaseInsensitive);
    return pos >= 0 && pos + needle.size() <= qsizetype(start) + length ? int(pos) : -1;
}

namespace {

// The keys that move or delete by words, each with its direction and what it does.
struct WordKey
{
    bool forward;
    enum Action { Move, Select, Delete } action;
};

std::optional<WordKey> wordKeyOf(const QKeyEvent *event)
{
    static const std::pair<QKeySequence::StandardKey, WordKey> keys[] = {
        {QKeySequence::MoveToPreviousWord, {false, WordKey::Move}},
        {QKeySequence::MoveToNextWord, {true, WordKey::Move}},
        {QKeySequence::SelectPreviousWord, {false, WordKey::Select}},
        {QKeySequence::SelectNextWord, {true, WordKey::Select}},
        {QKeySequence::DeleteStartOfWord, {false, WordKey::Delete}},
        {QKeySequence::DeleteEndOfWord, {true, WordKey::Delete}},
    };
    for (const auto &[sequence, key] : keys) {
        if (event->matches(sequence))
            return key;
    }
    return std::nullopt;
}

} // namespace

// One line of the document alone in a paragraph of its own, for Qt's word logic, which takes
// a line separator for a space, to see it as it would in an editor with a paragraph a line:
// the part [start, end) of it, without the joins of a line held in pieces.
class LineAlone final
{
public:
    LineAlone(const FileTextEdit &editor, int start, int end) : m_editor(editor), m_start(editor.textPosition(start))
    {
        m_document.setPlainText(editor.shownText(start, end));
    }

    // A cursor in the line at a position of the editor's document.
    QTextCursor at(int position)
    {
        QTextCursor cursor(&m_document);
        cursor.setPosition(std::clamp(m_editor.textPosition(position) - m_start, 0, m_document.characterCount() - 1));
        return cursor;
    }
    int inDocument(int position) const { return m_editor.editorPosition(position + m_start); }
    bool isEmpty() const { return m_document.characterCount() <= 1; }

private:
    const FileTextEdit &m_editor;
    int m_start;
    QTextDocument m_document;
};

FileTextEdit::LineSpan FileTextEdit::lineAround(const QTextCursor &cursor) const
{
    // The line's ends within its paragraph: the line separators before and after it, or the
    // paragraph's own ends; a line held in pieces runs on over its joins.
    const QTextBlock block = cursor.block();
    const QString paragraph = block.text();
    const int at = cursor.positionInBlock();
    const qsizetype start = at > 0 ? paragraph.lastIndexOf(QChar(lineSeparator), at - 1) + 1 : 0;
    qsizetype end = paragraph.indexOf(QChar(lineSeparator), at);
    if (end < 0)
        end = paragraph.size();
    LineSpan line{block.position() + int(start), block.position() + int(end)};
    if (!m_holdsJoins)
        return line;
    for (QTextBlock piece = block; line.start == piece.position() && continuesLine(piece);) {
        piece = piece.previous();
        line.start = piece.position() + int(piece.text().lastIndexOf(QChar(lineSeparator)) + 1);
    }
    for (QTextBlock piece = block; line.end == piece.position() + piece.length() - 1 && continuesLine(piece.next());) {
        piece = piece.next();
        const QString text = piece.text();
        const qsizetype lineEnd = text.indexOf(QChar(lineSeparator));
        line.end = piece.position() + int(lineEnd < 0 ? text.size() : lineEnd);
    }
    return line;
}

bool FileTextEdit::wordKeyPressed(QKeyEvent *event)
{
    const std::optional<WordKey> key = wordKeyOf(event);
    if (!key)
        return false;
    QTextCursor cursor = textCursor();
    if (key->action == WordKey::Delete && (cursor.hasSelection() || isReadOnly()))
        return false; // a selection goes whole, as with any editor
    // Where a word move goes in a paragraph a line, found within the caret's line: past its
    // line break only from the line's end (or start), one position, as from a paragraph's.
    const int position = cursor.position();
    const LineSpan line = lineAround(cursor);
    const QTextBlock block = cursor.block();
    const auto direction = key->forward ? QTextCursor::NextWord : QTextCursor::PreviousWord;
    // The editor's own move, where the line is one paragraph's; a line held in pieces has its
    // words run on over the joins.
    const bool inPieces = line.start < block.position() || line.end > block.position() + block.length() - 1;
    int ownMove = -1;
    int target = 0;
    if (inPieces) {
        target = inLineAround(position, [&](LineAlone &alone) -> std::optional<std::pair<int, int>> {
                     QTextCursor moved = alone.at(position);
                     moved.movePosition(direction);
                     const int reached = alone.inDocument(moved.position());
                     return std::pair{reached, reached};
                 })->first;
    } else {
        QTextCursor probe = cursor;
        probe.movePosition(direction, key->action == WordKey::Move ? QTextCursor::MoveAnchor : QTextCursor::KeepAnchor);
        target = ownMove = probe.position();
    }
    if (key->forward)
        target = position == line.end ? std::min(position + 1, textLength()) : std::min(target, line.end);
    else
        target = position == line.start ? std::max(position - 1, 0) : std::max(target, line.start);
    if (target == ownMove)
        return false; // the editor's own move does the same
    cursor.setPosition(target, key->action == WordKey::Move ? QTextCursor::MoveAnchor : QTextCursor::KeepAnchor);
    if (key->action == WordKey::Delete)
        cursor.removeSelectedText();
    setTextCursor(cursor);
    event->accept();
    return true;
}

void FileTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (wordKeyPressed(event) || pageKeyPressed(event) || joinKeyPressed(event))
        return;
    // A line break that the user types with Shift is a line break like any other: the
    // document gets a paragraph break, not the U+2028 that the editor would insert. And one
    // typed within a piece of a line breaks the line there: the paragraph after it starts one.
    const bool lineBreak =
        event->matches(QKeySequence::InsertLineSeparator) ||
        (m_holdsJoins && event->matches(QKeySequence::InsertParagraphSeparator) && continuesLine(textCursor().block()));
    if (!isReadOnly() && lineBreak) {
        QTextCursor cursor = textCursor();
        cursor.insertBlock(lineStartFormat(cursor.blockFormat()));
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void FileTextEdit::collapseSelectedJoin()
{
    // The two sides of a join are one place in the text: a selection from one to the other
    // holds nothing, and is none. (While the mouse drags, it may go on; its release ends it.)
    if (!m_holdsJoins || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() || textPosition(cursor.anchor()) != textPosition(cursor.position()))
        return;
    cursor.clearSelection();
    setTextCursor(cursor);
}

bool FileTextEdit::joinKeyPressed(QKeyEvent *event)
{
    if (!m_holdsJoins || m_joins.isEmpty())
        return false;
    // Both sides of a join are one place in the text: a character key goes on past it, and
    // Backspace or Delete takes the character beyond it.
    QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const bool atPieceStart = cursor.positionInBlock() == 0 && continuesLine(block);
    const bool atPieceEnd = cursor.positionInBlock() == block.length() - 1 && continuesLine(block.next());
    if (!cursor.hasSelection() && !isReadOnly() && (atPieceStart || atPieceEnd) &&
        (event->matches(QKeySequence::Delete) ||
         (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)))) {
        const bool forward = event->matches(QKeySequence::Delete);
        if (forward == atPieceEnd) {
            cursor.setPosition(forward ? block.next().position() : block.position() - 1);
            setTextCursor(cursor);
        }
        QPlainTextEdit::keyPressEvent(event);
        return true;
    }
    const bool characterMove =
        event->matches(QKeySequence::MoveToNextChar) || event->matches(QKeySequence::MoveToPreviousChar) ||
        event->matches(QKeySequence::SelectNextChar) || event->matches(QKeySequence::SelectPreviousChar);
    if (!characterMove)
        return false;
    const int before = cursor.position();
    QPlainTextEdit::keyPressEvent(event);
    const int after = textCursor().position();
    if (after != before && textPosition(after) == textPosition(before))
        QPlainTextEdit::keyPressEvent(event);
    return true;
}

bool FileTextEdit::pageKeyPressed(QKeyEvent *event)
{
    // The keys as the editor takes them, and as it lets them be.
    const Qt::TextInteractionFlags flags = textInteractionFlags();
    const bool selects = flags & Qt::TextSelectableByKeyboard;
    const bool moves = flags & (Qt::TextSelectableByKeyboard | Qt::TextEditable);
    if (selects && event->matches(QKeySequence::SelectPreviousPage))
        turnPage(QTextCursor::Up, QTextCursor::KeepAnchor);
    else if (selects && event->matches(QKeySequence::SelectNextPage))
        turnPage(QTextCursor::Down, QTextCursor::KeepAnchor);
    else if (moves && event->matches(QKeySequence::MoveToPreviousPage))
        turnPage(QTextCursor::Up, QTextCursor::MoveAnchor);
    else if (moves && event->matches(QKeySequence::MoveToNextPage))
        turnPage(QTextCursor::Down, QTextCursor::MoveAnchor);
    else
        return false;
    event->accept();
    return true;
}

namespace {

// A line of the document as the editor would hold it in a paragraph of its own: its rows, and
// its place in the view.
struct LineBox
{
    QTextBlock block;
    int firstRow = 0;
    int rows = 0;
    qreal top = 0;     // in the view
    qreal height = 0;  // as its own paragraph's
    qreal inBlock = 0; // its top within its paragraph
};

// The lines of a laid out paragraph whose top stands at top in the view, in order.
void addLinesOf(const QTextBlock &block, qreal top, const QAbstractTextDocumentLayout &layout,
                std::vector<LineBox> &lines)
{
    const QTextLayout *rows = block.layout();
    const qreal height = layout.blockBoundingRect(block).height();
    const std::size_t first = lines.size();
    // A paragraph of one line is that line, however many rows it wraps to.
    const bool oneLine = block.userState() <= 1;
    for (int i = 0; i < rows->lineCount(); ++i) {
        if (i == 0 || (!oneLine && rowStartsLine(block, i))) {
            const qreal inBlock = rowTopAsLine(block, i);
            lines.push_back(LineBox{block, i, 0, top + inBlock, 0, inBlock});
        }
        ++lines.back().rows;
    }
    if (lines.size() == first) // a hidden or empty layout: one line of the paragraph's height
        lines.push_back(LineBox{block, 0, 0, top, 0, 0});
    for (std::size_t i = first; i < lines.size(); ++i)
        lines[i].height = (i + 1 < lines.size() ? lines[i + 1].inBlock : height) - lines[i].inBlock;
}

} // namespace

// A page up or down, as the editor takes it with a paragraph for each line: its own walks
// from the top paragraph, missing the rows of it above the view, and measures the rows within
// a paragraph by their text where paragraphs go by their whole height. This is its walk over
// lines instead, in the view's coordinates.
void FileTextEdit::turnPage(QTextCursor::MoveOperation direction, QTextCursor::MoveMode mode)
{
    const QAbstractTextDocumentLayout *layout = document()->documentLayout();
    QTextCursor cursor = textCursor();
    ensureCursorVisible();
    const qreal caretY = m_pageCaretY ? *m_pageCaretY : cursorRect(cursor).top();
    qreal lastY = caretY;

    // The lines from a page above the view to a page below it.
    const qreal page = viewport()->height();
    const QTextBlock topBlock = firstVisibleBlock();
    const int topRow = std::clamp(verticalScrollBar()->value() - topBlock.firstLineNumber(), 0,
                                  std::max(0, topBlock.layout()->lineCount() - 1));
    const qreal topBlockTop = blockBoundingGeometry(topBlock).translated(contentOffset()).top();
    std::vector<LineBox> lines;
    std::vector<std::pair<QTextBlock, qreal>> before;
    qreal top = topBlockTop;
    for (QTextBlock b = topBlock.previous(); b.isValid() && top > -2 * page; b = b.previous()) {
        top -= layout->blockBoundingRect(b).height();
        before.emplace_back(b, top);
    }
    for (auto b = before.rbegin(); b != before.rend(); ++b)
        addLinesOf(b->first, b->second, *layout, lines);
    std::size_t topLine = lines.size();
    addLinesOf(topBlock, topBlockTop, *layout, lines);
    while (topLine + 1 < lines.size() && lines[topLine + 1].block == topBlock && lines[topLine + 1].firstRow <= topRow)
        ++topLine;
    top = topBlockTop + layout->blockBoundingRect(topBlock).height();
    for (QTextBlock b = topBlock.next(); b.isValid() && top < 3 * page; b = b.next()) {
        addLinesOf(b, top, *layout, lines);
        top += layout->blockBoundingRect(b).height();
    }
    const auto naturalTop = [&](const LineBox &line, int row) {
        return rowTopAsLine(line.block, line.firstRow + row) - line.inBlock;
    };
    const auto showAtTop = [&](const LineBox &line, int row) {
        verticalScrollBar()->setValue(line.block.firstLineNumber() + line.firstRow + row);
    };

    const qreal viewTop = lines[topLine].top; // where the top line's own paragraph would start
    if (direction == QTextCursor::Down) {
        std::size_t i = topLine;
        bool atEnd = false;
        while (lines[i].top + lines[i].height <= page) {
            if (i + 1 == lines.size()) {
                atEnd = true;
                lastY = page - viewTop; // as far down as the caret goes
                break;
            }
            ++i;
        }
        if (!atEnd) {
            const LineBox &line = lines[i];
            const qreal diff = page - line.top;
            int row = 0;
            while (row < line.rows - 1) {
                const QTextLine text = line.block.layout()->lineAt(line.firstRow + row);
                if (naturalTop(line, row) + text.naturalTextRect().height() > diff)
                    break; // the first row that does not wholly show
                ++row;
            }
            showAtTop(line, row);
        }
    } else {
        const qreal pageTop = -page;
        std::size_t i = topLine;
        while (lines[i].top >= pageTop) {
            if (i == 0) {
                if (topBlock == document()->begin() && topRow == 0)
                    lastY = 0; // as far up as the caret goes
                break;
            }
            --i;
        }
        const LineBox &line = lines[i];
        const qreal diff = pageTop - line.top;
        int row = 0;
        while (row < line.rows && naturalTop(line, row) < diff)
            ++row;
        std::size_t shown = i;
        if (row == line.rows) {
            if (i + 1 < lines.size() && i + 1 != topLine) {
                shown = i + 1;
                row = 0;
            } else {
                --row;
            }
        }
        showAtTop(lines[shown], row);
        cursor.setVisualNavigation(true);
    }
    // The caret goes by rows to where it stood in the view, keeping its column.
    bool moved = false;
    do {
        moved = cursor.movePosition(direction, mode);
    } while (moved &&
             (direction == QTextCursor::Down ? cursorRect(cursor).top() < lastY : cursorRect(cursor).top() > lastY));
    m_turningPage = true;
    setTextCursor(cursor);
    m_turningPage = false;
    if (mode == QTextCursor::KeepAnchor)
        offerAsWindowSystemSelection();
    m_pageCaretY = caretY;
}

std::pair<int, int> FileTextEdit::boundaries(int position, QAccessible::TextBoundaryType boundary) const
{
    // As the editor's own tells a screen reader, with words, sentences and paragraphs found
    // in the position's line alone: rows are the rows shown.
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(position, 0, textLength()));
    switch (boundary) {
    case QAccessible::CharBoundary: {
        QTextCursor next = cursor;
        next.movePosition(QTextCursor::NextCharacter);
        return {cursor.position(), next.position()};
    }
    case QAccessible::LineBoundary: {
        cursor.movePosition(QTextCursor::StartOfLine);
        const int start = cursor.position();
        cursor.movePosition(QTextCursor::EndOfLine);
        return {start, cursor.position()};
    }
    case QAccessible::ParagraphBoundary: {
        const LineSpan line = lineAround(cursor);
        return {line.start, line.end};
    }
    case QAccessible::WordBoundary: {
        const int at = cursor.position();
        return *inLineAround(at, [at](LineAlone &line) -> std::optional<std::pair<int, int>> {
            QTextCursor alone = line.at(at);
            alone.movePosition(QTextCursor::StartOfWord);
            const int start = line.inDocument(alone.position());
            alone.movePosition(QTextCursor::EndOfWord);
            return std::pair{start, line.inDocument(alone.position())};
        });
    }
    case QAccessible::SentenceBoundary: {
        const LineSpan line = lineAround(cursor);
        const int lineStart = textPosition(line.start);
        const int within = textPosition(cursor.position()) - lineStart;
        QTextBoundaryFinder sentences(QTextBoundaryFinder::Sentence, shownText(line.start, line.end));
        sentences.setPosition(within);
        qsizetype previous = within;
        if (!(sentences.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
            previous = sentences.toPreviousBoundary();
        const qsizetype next = sentences.toNextBoundary();
        return {previous < 0 ? line.start : editorPosition(lineStart + int(previous)),
                next < 0 ? line.end : editorPosition(lineStart + int(next))};
    }
    case QAccessible::NoBoundary:
        break;
    }
    return {0, textLength()};
}

std::optional<std::pair<int, int>>
FileTextEdit::inLineAround(int position,
                           const std::function<std::optional<std::pair<int, int>>(LineAlone &)> &find) const
{
    // Words are looked for in as much of a long line as holds them: what is found at the edge
    // of the part looked at may go on beyond it. A word of millions of characters is looked
    // for in a few million of them.
    QTextCursor cursor(document());
    cursor.setPosition(position);
    const LineSpan line = lineAround(cursor);
    constexpr int widest = 1 << 21;
    for (int reach = 4096;; reach *= 2) {
        const int from = std::max(line.start, position - reach);
        const int to = std::min(line.end, position + reach);
        LineAlone alone(*this, from, to);
        const std::optional<std::pair<int, int>> found = find(alone);
        if (!found || reach >= widest ||
            ((from == line.start || found->first > from) && (to == line.end || found->second < to)))
            return found;
    }
}

QTextCursor FileTextEdit::wordAt(int position) const
{
    // The word under the mouse as a double click selects it in a line of its own: nothing on
    // an empty line, and nothing past a line's end after a space or a separator.
    QTextCursor word(document());
    word.setPosition(position);
    const auto found = inLineAround(position, [position](LineAlone &line) -> std::optional<std::pair<int, int>> {
        if (line.isEmpty())
            return std::nullopt;
        QTextCursor alone = line.at(position);
        alone.select(QTextCursor::WordUnderCursor);
        return std::pair{line.inDocument(alone.anchor()), line.inDocument(alone.position())};
    });
    if (found) {
        word.setPosition(found->first);
        word.setPosition(found->second, QTextCursor::KeepAnchor);
    }
    return word;
}

QTextCursor FileTextEdit::lineWithBreakAt(int position) const
{
    QTextCursor line(document());
    line.setPosition(position);
    const LineSpan span = lineAround(line);
    line.setPosition(span.start);
    line.setPosition(span.end, QTextCursor::KeepAnchor);
    line.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    return line;
}

void FileTextEdit::showSelection(const QTextCursor &selection, bool scroll)
{
    // Setting the editor's cursor brings it into view; while the mouse extends a selection it
    // must not, as the editor's own extension does not.
    const int vertical = verticalScrollBar()->value();
    const int horizontal = horizontalScrollBar()->value();
    setTextCursor(selection);
    if (!scroll) {
        verticalScrollBar()->setValue(vertical);
        horizontalScrollBar()->setValue(horizontal);
    }
}

void FileTextEdit::offerAsWindowSystemSelection() const
{
    // Where the window system has a selection of its own, a selection made with the mouse is
    // it; an empty one leaves the user's alone.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (textCursor().hasSelection() && clipboard->supportsSelection())
        clipboard->setMimeData(createMimeDataFromSelection(), QClipboard::Selection);
}

bool FileTextEdit::extendByWords(int position, QPointF mouse)
{
    const qreal mouseX = mouse.x();
    const QTextCursor &word = m_wordUnit;
    if (position >= word.selectionStart() && position <= word.selectionEnd()) {
        showSelection(word, false);
        return true;
    }
    // Only over a word does the selection take it in, to the end nearer the mouse.
    const auto found = inLineAround(position, [position](LineAlone &line) -> std::optional<std::pair<int, int>> {
        QTextCursor alone = line.at(position);
        if (!alone.movePosition(QTextCursor::StartOfWord))
            return std::nullopt;
        const int start = line.inDocument(alone.position());
        if (!alone.movePosition(QTextCursor::EndOfWord))
            return std::nullopt;
        return std::pair{start, line.inDocument(alone.position())};
    });
    if (!found)
        return false;
    const auto [wordStart, wordEnd] = *found;
    QTextCursor at(document());
    at.setPosition(wordStart);
    const QRect startRect = cursorRect(at);
    // A word that ends where a piece does ends on the row of its last character.
    const QTextBlock endBlock = document()->findBlock(wordEnd);
    at.setPosition(wordEnd > wordStart && wordEnd == endBlock.position() && continuesLine(endBlock) ? wordEnd - 1
                                                                                                    : wordEnd);
    const QRect endRect = cursorRect(at);
    if (wordEnd == wordStart)
        return false;
    // A word over the joins of a line in pieces shows on several rows where a line editor
    // would show it on one: there the end nearer the mouse is the one nearer in the text.
    bool towardsStart = position - wordStart < wordEnd - position;
    if (textPosition(wordEnd) - textPosition(wordStart) == wordEnd - wordStart) {
        if (startRect.top() != endRect.top() || mouseX < startRect.x() || mouseX > endRect.x())
            return false;
        towardsStart = mouseX - startRect.x() < endRect.x() - mouseX;
    }
    QTextCursor selection(document());
    selection.setPosition(position < word.position() ? word.selectionEnd() : word.selectionStart());
    selection.setPosition(towardsStart ? wordStart : wordEnd, QTextCursor::KeepAnchor);
    showSelection(selection, false);
    offerAsWindowSystemSelection();
    return true;
}

void FileTextEdit::extendByLines(int position)
{
    const QTextCursor &line = m_lineUnit;
    if (position >= line.selectionStart() && position <= line.selectionEnd()) {
        showSelection(line, false);
        return;
    }
    QTextCursor selection(document());
    const QTextCursor reached = lineWithBreakAt(position);
    if (position < line.position()) {
        selection.setPosition(line.selectionEnd());
        selection.setPosition(reached.selectionStart(), QTextCursor::KeepAnchor);
    } else {
        selection.setPosition(line.selectionStart());
        selection.setPosition(reached.selectionEnd(), QTextCursor::KeepAnchor);
    }
    showSelection(selection, false);
    offerAsWindowSystemSelection();
}

bool FileTextEdit::extendGesture(int position, QPointF mouse)
{
    // The line of a triple click first, then the word of a double click, while they hold
    // text: an edit may have taken it. Away from a word, a selection by words stays.
    if (m_lineUnit.hasSelection()) {
        extendByLines(position);
        return true;
    }
    return m_wordUnit.hasSelection() && extendByWords(position, mouse);
}

bool FileTextEdit::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF at = asLinesWould(mouse->position());
        if (at == mouse->position())
            break;
        QMouseEvent moved(mouse->type(), at, mouse->scenePosition(), mouse->globalPosition(), mouse->button(),
                          mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
        moved.setTimestamp(mouse->timestamp());
        const bool handled = QPlainTextEdit::viewportEvent(&moved);
        event->setAccepted(moved.isAccepted());
        return handled;
    }
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QPointF at = asLinesWould(drop->position());
        if (at == drop->position())
            break;
        std::unique_ptr<QDropEvent> moved;
        if (event->type() == QEvent::DragMove)
            moved = std::make_unique<QDragMoveEvent>(at.toPoint(), drop->possibleActions(), drop->mimeData(),
                                                     drop->buttons(), drop->modifiers());
        else
            moved = std::make_unique<QDropEvent>(at, drop->possibleActions(), drop->mimeData(), drop->buttons(),
                                                 drop->modifiers());
        moved->setDropAction(drop->dropAction());
        const bool handled = QPlainTextEdit::viewportEvent(moved.get());
        drop->setDropAction(moved->dropAction());
        drop->setAccepted(moved->isAccepted());
        return handled;
    }
    default:
        break;
    }
    return QPlainTextEdit::viewportEvent(event);
}

// Where the mouse points for the editor as it would in an editor with a paragraph for each
// line. A row before the start of a line stands lower by the rounding of its height, so that
// its text ends where the next line starts (see LineSpacedLayout); the editor finds the row
// under the mouse by the rows' text, which would then take a point above the row's text for
// the line before, and the band below a line's text, which would be the end of that line, for
// a point in its text.
QPointF FileTextEdit::asLinesWould(QPointF at) const
{
    const QPointF offset = contentOffset();
    QTextBlock block = firstVisibleBlock();
    if (!block.isValid() || at.y() < 0 || at.y() >= viewport()->height())
        return at;
    QRectF bounds = blockBoundingGeometry(block).translated(offset);
    while (bounds.bottom() <= at.y()) {
        block = block.next();
        if (!block.isValid())
            return at;
        bounds.translate(0, bounds.height());
        bounds.setHeight(blockBoundingRect(block).height());
    }
    // Only a paragraph of several lines has rows that stand lower, and only where rows round.
    const QTextLayout *rows = block.layout();
    if (at.y() < bounds.top() || block.userState() <= 1 || rows->lineCount() == 0 || rowRounding(rows->lineAt(0)) == 0)
        return at;
    const qreal y = at.y() - bounds.top();
    for (int i = 0; i < rows->lineCount(); ++i) {
        const QTextLine row = rows->lineAt(i);
        const qreal lineTop = rowTopAsLine(block, i);
        if (lineTop == row.y())
            continue;
        const qreal text = row.naturalTextRect().height();
        const qreal within = bounds.top() + row.y() + text / 2;
        if (y >= lineTop && y < row.y())
            return QPointF(at.x(), within);
        if (y >= lineTop + text && y < row.y() + text) // past the row's text, to its end
            return QPointF(std::max(at.x(), offset.x() + row.x() + row.naturalTextWidth() + 1), within);
    }
    return at;
}

// The editor's own double and triple clicks select words and paragraphs, and extend by them,
// which in a paragraph of several lines reach into the lines around. The editor therefore
// makes these gestures itself, with words and lines as an editor with a paragraph a line
// has them; a single click and its drag, which go by characters, stay the editor's own.
void FileTextEdit::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton) {
        QPlainTextEdit::mousePressEvent(event);
        return;
    }
    if (m_sinceDoubleClick.isValid() && m_sinceDoubleClick.elapsed() < QApplication::doubleClickInterval() &&
        (at - m_doubleClickAt).manhattanLength() < QApplication::startDragDistance()) {
        m_sinceDoubleClick.invalidate();
        const int caret = textCursor().position(); // where the double click left it
        m_lineUnit = lineWithBreakAt(caret);
        if (!m_lineUnit.hasSelection()) {
            // An empty last line: nothing to select, and the drag goes by characters, as the
            // editor's own goes on from this press.
            settleOwnMouse(event, KeepPressed);
            m_gesturePressed = false;
            event->accept();
            return;
        }
        settleOwnMouse(event);
        m_gesturePressed = true;
        showSelection(m_lineUnit, true);
        event->accept();
        return;
    }
    m_sinceDoubleClick.invalidate();
    if (event->modifiers() == Qt::ShiftModifier && (m_lineUnit.hasSelection() || m_wordUnit.hasSelection())) {
        const QTextCursor before = textCursor();
        const int reached = cursorForPosition(at).position(); // before anything scrolls
        settleOwnMouse(event);
        if (!extendGesture(reached, event->position()))
            showSelection(before, false);
        ensureCursorVisible();
        m_gesturePressed = true;
        event->accept();
        return;
    }
    // A press on the selection may start a drag, and leaves the word and the line as they
    // were, as the editor's own leaves them for a Shift+click later; any other press ends them.
    m_gesturePressed = false;
    const QTextCursor selection = textCursor();
    const int pressed = cursorForPosition(at).position();
    if (!(selection.hasSelection() && pressed >= selection.selectionStart() && pressed <= selection.selectionEnd())) {
        m_wordUnit = QTextCursor();
        m_lineUnit = QTextCursor();
    }
    QPlainTextEdit::mousePressEvent(event);
}

void FileTextEdit::mouseMoveEvent(QMouseEvent *event)
{
    // The editor's own handling scrolls while the mouse is outside; what it selects is then
    // put right.
    QPlainTextEdit::mouseMoveEvent(event);
    if (m_gesturePressed && (event->buttons() & Qt::LeftButton))
        extendGesture(cursorForPosition(event->position().toPoint()).position(), event->position());
}

void FileTextEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    collapseSelectedJoin();
    if (m_gesturePressed && event->button() == Qt::LeftButton) {
        m_gesturePressed = false;
        offerAsWindowSystemSelection();
    }
}

void FileTextEdit::settleOwnMouse(const QMouseEvent *event, Release release)
{
    // A press that the editor's own handling does not see leaves it as it was: a drag that an
    // earlier press on the selection readied would start, or end in a click, at the release.
    // It is given a click where the press is, at a caret without a selection, and is then as
    // after any click.
    QTextCursor caret = textCursor();
    if (caret.hasSelection()) {
        caret.clearSelection();
        showSelection(caret, false);
    }
    const int vertical = verticalScrollBar()->value();
    QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->scenePosition(), event->globalPosition(),
                      Qt::LeftButton, event->buttons() | Qt::LeftButton, Qt::NoModifier, event->pointingDevice());
    QPlainTextEdit::mousePressEvent(&press);
    if (release == ReleaseAgain) {
        QMouseEvent up(QEvent::MouseButtonRelease, event->position(), event->scenePosition(), event->globalPosition(),
                       Qt::LeftButton, event->buttons() & ~Qt::LeftButton, Qt::NoModifier, event->pointingDevice());
        QPlainTextEdit::mouseReleaseEvent(&up);
    }
    verticalScrollBar()->setValue(vertical);
}

void FileTextEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QPlainTextEdit::mouseDoubleClickEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // The second press of a double click comes as the double click alone.
    const int clicked = cursorForPosition(at).position(); // before anything scrolls
    settleOwnMouse(event);
    m_sinceDoubleClick.start();
    m_doubleClickAt = at;
    // Without a word, a drag after it selects nothing, as after the editor's own.
    m_wordUnit = wordAt(clicked);
    m_gesturePressed = true;
    showSelection(m_wordUnit, false);
    offerAsWindowSystemSelection();
    event->accept();
}

void FileTextEdit::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    paintSelectedLineBreaks(event->rect());
}

void FileTextEdit::paintSelectedLineBreaks(const QRect &area)
{
    // The editor shows a selected paragraph break as a little highlight past the end of the
    // line before it; a selected line separator, the break between the lines of a paragraph,
    // is given the same.
    QList<QAbstractTextDocumentLayout::Selection> selections;
    for (const auto &selection : getPaintContext().selections) {
        if (selection.cursor.hasSelection() && selection.format.background().style() != Qt::NoBrush &&
            !selection.format.boolProperty(QTextFormat::FullWidthSelection))
            selections.append(selection);
    }
    if (selections.isEmpty())
        return;
    QPainter painter(viewport());
    // Paragraphs below the area are not asked for their geometry, which would lay them out.
    qreal top = -std::numeric_limits<qreal>::max();
    for (QTextBlock block = firstVisibleBlock(); block.isValid() && top <= area.bottom(); block = block.next()) {
        const QRectF bounds = blockBoundingGeometry(block).translated(contentOffset());
        top = bounds.bottom();
        if (!block.isVisible() || bounds.bottom() < area.top() || bounds.top() > area.bottom())
            continue;
        const QString text = block.text();
        const QTextLayout *layout = block.layout();
        for (qsizetype at = text.indexOf(QChar(lineSeparator)); at >= 0;
             at = text.indexOf(QChar(lineSeparator), at + 1)) {
            const int position = block.position() + int(at);
            for (const auto &selection : selections) {
                if (position < selection.cursor.selectionStart() || position >= selection.cursor.selectionEnd())
                    continue;
                const QTextLine line = layout->lineForTextPosition(int(at));
                if (!line.isValid())
                    break;
                QRectF lineRect = line.naturalTextRect().translated(bounds.topLeft());
                lineRect.setBottom(std::ceil(lineRect.bottom()));
                // The spaces the line ends in, where selected, and past them a highlight as wide
                // as for a paragraph break: a quarter of the row's whole height. The line is
                // drawn again within it as selected text, as the edge of its last glyph is
                // where the highlight runs on past a paragraph's end.
                const int start = std::max(selection.cursor.selectionStart() - block.position(), line.textStart());
                const qreal textEnd = bounds.left() + line.cursorToX(int(at));
                const qreal from = std::max(lineRect.right(), bounds.left() + line.cursorToX(start));
                const QRectF after(from, lineRect.top(), textEnd + line.height() / 4 - from, lineRect.height());
                QTextLayout::FormatRange selected;
                selected.start = start;
                selected.length = int(at) + 1 - start;
                selected.format = selection.format;
                if (start >= int(at)) {
                    painter.fillRect(after, selection.format.background()); // the break alone
                    break;
                }
                QRectF redrawn = after;
                if (from == lineRect.right())
                    redrawn.setLeft(std::floor(from)); // the pixel the text's edge falls in
                painter.save();
                painter.setClipRect(redrawn);
                painter.fillRect(redrawn, selection.format.background());
                layout->draw(&painter, bounds.topLeft(), {selected}, redrawn);
                painter.restore();
                break;
            }
        }
    }
}

QMimeData *FileTextEdit::createMimeDataFromSelection() const
{
    // Plain text only, line breaks as '\n', and the characters of the file's own that stand
    // in the document as stand-ins as they were: what the user selected or copied. A selection
    // of up to a million characters is copied at once, as Qt's editor copies it, so that it
    // stays the window system's selection when its text is then deleted or typed over; a
    // longer one is made into text only when it is pasted, since a copy of it would cost more
    // than the edit that follows (it is given up if its text is edited first).
    constexpr int copiedAtOnce = 1 << 20;
    const QTextCursor selection = textCursor();
    const std::pair<int, int> range = clampedRange(selection.selectionStart(), selection.selectionEnd());
    m_offers.removeAll(QPointer<OfferedText>());
    auto *offer = new OfferedText(range.first, range.second, [this](int from, int to) -> std::optional<QString> {
        // Amid an edit of the document (Qt's drop takes the dragged text away first) the range
        // stands for nothing sure; the edit's end moves it along.
        if (document()->characterCount() != m_characters)
            return std::nullopt;
        return lineBrokenText(Originals, from, to);
    });
    m_offers.append(offer);
    if (range.second - range.first <= copiedAtOnce)
        offer->keep(snapshot(range.first, range.second));
    return offer;
}

void FileTextEdit::keepOffer(const QMimeData *mime) const
{
    if (!mime)
        return;
    for (const QPointer<OfferedText> &offer : std::as_const(m_offers)) {
        if (offer == mime && offer->isLive())
            offer->keep(snapshot(offer->from(), offer->to()));
    }
}

void FileTextEdit::followOffers(int position, int removed, int added)
{
    // A selection offered and not yet asked for moves along with edits before it. An edit of
    // its text leaves it the copy taken of it, if one is held (it was copied to the
    // clipboard too); else the window system's selection gives it up, the text it stood for
    // gone, rather than offer another.
    QList<const QMimeData *> givenUp;
    for (const QPointer<OfferedText> &offer : std::as_const(m_offers)) {
        if (!offer || !offer->isLive() || offer->follow(position, removed, added))
            continue;
        const TakenText &taken = m_lastTaken;
        std::shared_ptr<const TextSnapshot> kept = taken.text.lock();
        if (kept && taken.revision == m_revision && taken.from == offer->from() && taken.to == offer->to()) {
            offer->keep(std::move(kept));
        } else {
            offer->giveUp();
            givenUp.append(offer);
        }
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!givenUp.isEmpty() && clipboard->supportsSelection() &&
        givenUp.contains(clipboard->mimeData(QClipboard::Selection)))
        clipboard->clear(QClipboard::Selection);
}

bool FileTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    // An empty clipboard has no data at all.
    return source && source->hasText();
}

void FileTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source || isReadOnly() || !source->hasText())
        return;
    // The editor's own insertion asks for the caret's line while a drop's edit is still open,
    // when the paragraph's layout does not yet know of the new text: it must not be asked then.
    QTextCursor cursor = textCursor();
    insertWithStandIns(cursor, source->text());
    if (m_dropping)
        m_droppedText = true;
    else
        setTextCursor(cursor); // the caret remembers where it stands for Up and Down
}

void FileTextEdit::insertWithStandIns(QTextCursor &cursor, const QString &text)
{
    // What is put in takes the format of the text around it, without a stand-in's mark; the
    // characters that the document would change go in as marked stand-ins, as when loading.
    QTextCharFormat plain = cursor.charFormat();
    plain.clearProperty(standsForProperty);
    cursor.beginEditBlock();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    // Each line break put in a piece of a line breaks the line: the paragraphs after start lines.
    const QTextBlock first = cursor.block();
    const bool inPiece = m_holdsJoins && continuesLine(first);
    qsizetype runStart = 0;
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (!changedByDocument(c))
            continue;
        if (i > runStart)
            cursor.insertText(text.mid(runStart, i - runStart), plain);
        QTextCharFormat mark = plain;
        mark.setProperty(standsForProperty, int(c));
        cursor.insertText(QString(QChar(standInFor(c))), mark);
        m_holdsStandIns = true;
        runStart = i + 1;
    }
    if (runStart < text.size())
        cursor.insertText(runStart == 0 ? text : text.mid(runStart), plain);
    if (inPiece && cursor.block() != first) {
        QTextCursor line(document());
        for (QTextBlock block = first.next(); block.isValid(); block = block.next()) {
            line.setPosition(block.position());
            line.setBlockFormat(lineStartFormat(block.blockFormat()));
            if (block == cursor.block())
                break;
        }
    }
    // An over-long line pasted is held in pieces at once, as part of the paste.
    if (text.size() > 2 * qsizetype(m_charactersPerPiece)) {
        QTextCursor cut(document());
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            const QString paragraph = block.text();
            if (!paragraph.contains(QChar(lineSeparator)))
                cutIntoPieces(cut, block, paragraph);
            if (block == cursor.block())
                break;
        }
    }
    cursor.endEditBlock();
}

void FileTextEdit::replaceText(int from, int to, const QString &text)
{
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(from, 0, textLength()));
    cursor.setPosition(std::clamp(to, 0, textLength()), QTextCursor::KeepAnchor);
    insertWithStandIns(cursor, text);
}

void FileTextEdit::dragEnterEvent(QDragEnterEvent *event)
{
    // Files dragged from a file manager are for the window to open, not their names for the
    // text: the drag goes on to the widgets around the editor.
    if (carriesFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    QPlainTextEdit::dragEnterEvent(event);
}

void FileTextEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (carriesFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    QPlainTextEdit::dragMoveEvent(event);
}

void FileTextEdit::dropEvent(QDropEvent *event)
{
    // The editor's own drop takes the dragged text away before it reads what it drops.
    keepOffer(event->mimeData());
    m_dropping = true;
    m_droppedText = false;
    QPlainTextEdit::dropEvent(event);
    m_dropping = false;
    if (m_droppedText) {
        // The caret remembers where it stands for Up and Down once set where the text went.
        QTextCursor caret = textCursor();
        const int position = caret.position();
        caret.setPosition(caret.anchor());
        caret.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(caret);
    }
}

} // namespace platform
