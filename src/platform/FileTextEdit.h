// FileTextEdit: a plain-text editor for a text file's lines, the file's text given back exactly.
#pragma once

#include "platform/LinePieces.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QMimeData;

namespace platform {

class LineAlone;
class OfferedText;
class TextSnapshot;
struct StandIn;

// A plain-text editor that behaves, in everything a user can tell, as one with a paragraph
// per line, while its document holds several lines in one paragraph, joined
// by line separators (U+2028): the document costs several microseconds for every paragraph it
// holds, so a big file opens many times faster so. Everything that knows what a paragraph
// holds is here: word moves and deletes, double and triple clicks, painting, copying, and the
// texts for the file, for searching and for printing. A line too long for one paragraph is
// held in several, joined invisibly (see LinePieces.h).
//
// The document turns U+2029, U+FDD0 and U+FDD1 into paragraph breaks, and a U+2028 of the
// file's own would read back as a line break, so a file holding them would come back
// changed. They are put in as stand-ins that the document keeps (U+2028 for U+2029 and for
// U+2028, which still show as a break, and U+FFFD for the other two) marked by a character
// format that remembers the original; fileText() and copies put the originals back.
//
// A selection is offered to the clipboard, to the window system's selection and to a drag as
// a range of the document (see OfferedText), made into text only when it is asked for: a copy
// to the clipboard is taken at once, one byte a character where it can be.
class FileTextEdit final : public QPlainTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileTextEdit)

public:
    explicit FileTextEdit(QWidget *parent = nullptr);
    ~FileTextEdit() override;

    // How many lines a paragraph of the document holds at most, for editors made afterwards;
    // 1 makes it Qt's own line editor.
    static void setDefaultLinesPerParagraph(int lines);
    static int defaultLinesPerParagraph();
    // About how many characters a piece of an over-long line holds (see LinePieces.h), for
    // editors made afterwards.
    static void setDefaultCharactersPerPiece(int characters);
    static int defaultCharactersPerPiece();

    // Replaces the whole text with a file's text ('\n' per line break), as a new document:
    // nothing to undo, not modified.
    void setFileText(QString text);
    // The text for the file: '\n' per line break, and every character of the file's own that
    // went in as a stand-in as it was.
    QString fileText() const;
    // The same text handed to take in pieces of about a megabyte, in order, for writing a big
    // file: read a paragraph at a time where paragraphs are long enough for that to be cheap,
    // without a copy of the whole. Stops when take returns false.
    void fileTextInPieces(const std::function<bool(QStringView)> &take) const;
    // The text as the editor shows it: '\n' per line break, the stand-ins as they stand.
    // Position for position the editor's.
    QString shownText() const;
    // The part [from, to) of shownText(), without making the rest.
    QString shownText(int from, int to) const { return lineBrokenText(StandIns, from, to); }
    // The number of positions of the text, one for each line break.
    int textLength() const;
    // The first match of needle, case ignored, lying wholly within [start, start + length) of
    // shownText(), or -1.
    int find(const QString &needle, int start, int length) const;
    // Where the character, word, sentence, row, line or whole text that holds a position
    // starts and ends, as a screen reader asks.
    std::pair<int, int> boundaries(int position, QAccessible::TextBoundaryType boundary) const;
    // A copy of the text for printing: a paragraph per line, without the editor's formats.
    QString printableText() const { return shownText(); }

    // The positions above are the editor's, as its text cursors have them. Where an over-long
    // line is held in pieces, a join between two is a position of the editor but none of the
    // text: these give a position of the text, as a screen reader counts, and the other way.
    int textPosition(int position) const { return m_joins.textPosition(position); }
    int editorPosition(int textPosition) const { return m_joins.documentPosition(textPosition); }
    // The position so many characters of the text on from position.
    int advanced(int position, int characters) const { return editorPosition(textPosition(position) + characters); }
    // Replaces [from, to) with text as typed or pasted: each line break a line break.
    void replaceText(int from, int to, const QString &text);

protected:
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum StandInsAs { Originals, StandIns };
    // Where a line of the document starts and ends (before its line break).
    struct LineSpan
    {
        int start;
        int end;
    };

    LineSpan lineAround(const QTextCursor &cursor) const;
    bool wordKeyPressed(QKeyEvent *event);
    bool joinKeyPressed(QKeyEvent *event);
    void collapseSelectedJoin();
    QPointF asLinesWould(QPointF at) const;
    bool pageKeyPressed(QKeyEvent *event);
    void turnPage(QTextCursor::MoveOperation direction, QTextCursor::MoveMode mode);

    void countLines(const std::vector<int> &linesOfParagraph);
    static bool countLinesOf(QTextBlock block);
    void paragraphsChanged(int from, int charsAdded);
    void separateLines();
    void mendPieces();
    void keepJoinsOf(int from);
    void cutIntoPieces(QTextCursor &edit, const QTextBlock &block, const QString &text);
    void restoreLineCounts();
    void markStandIns(const QList<qsizetype> &positions, const QList<char16_t> &originals);
    QString lineBrokenText(StandInsAs standIns, int from = 0, int to = -1) const;
    std::pair<int, int> clampedRange(int from, int to) const;
    QString documentText(int from, int to) const;
    std::vector<StandIn> standInsWithin(int from, int to, StandInsAs standIns) const;
    std::shared_ptr<const TextSnapshot> snapshot(int from, int to) const;
    void keepOffer(const QMimeData *mime) const;
    void followOffers(int position, int removed, int added);
    void dropStandInFormatAtCaret();
    void insertWithStandIns(QTextCursor &cursor, const QString &text);

    // Words and lines, selected by a double or a triple click and extended by the mouse.
    std::optional<std::pair<int, int>>
    inLineAround(int position, const std::function<std::optional<std::pair<int, int>>(LineAlone &)> &find) const;
    QTextCursor wordAt(int position) const;
    QTextCursor lineWithBreakAt(int position) const;
    void showSelection(const QTextCursor &selection, bool scroll);
    void offerAsWindowSystemSelection() const;
    bool extendGesture(int position, QPointF mouse);
    enum Release { ReleaseAgain, KeepPressed };
    void settleOwnMouse(const QMouseEvent *event, Release release = ReleaseAgain);
    bool extendByWords(int position, QPointF mouse);
    void extendByLines(int position);
    void paintSelectedLineBreaks(const QRect &area);

    int m_linesPerParagraph;
    int m_charactersPerPiece;
    QTextCursor m_wordUnit;        // the word a double click selected, while it holds text
    QTextCursor m_lineUnit;        // the line a triple click selected, likewise
    bool m_gesturePressed = false; // the button went down on a gesture of the editor's own
    bool m_holdsStandIns = false;
    bool m_dropping = false;
    bool m_droppedText = false;
    bool m_loading = false;
    QList<QTextCursor> m_linesToSeparate; // lines made to run right to left, to stand alone
    bool m_separateFirstLine = false;     // the first line is to stand alone again
    bool m_holdsJoins = false;            // an over-long line was held in pieces
    QList<QTextCursor> m_piecesToMend;    // paragraphs edited that may be too long or empty pieces
    // Paragraphs that a removal left with the other's format (see keepJoinsOf), and whether
    // each continues a line.
    QList<std::pair<QTextCursor, bool>> m_joinsToRestore;
    bool m_mending = false; // the pieces are being mended
    Joins m_joins;          // followed through every change once a line was held in pieces
    quint64 m_revision = 0; // counts the document's changes
    int m_characters = 1;   // the document's length after the last change
    // The text last copied from the document, while a copy or a selection holds it.
    struct TakenText
    {
        std::weak_ptr<const TextSnapshot> text;
        quint64 revision = 0;
        int from = 0;
        int to = 0;
    };
    mutable TakenText m_lastTaken;
    mutable QList<QPointer<OfferedText>> m_offers; // the selections offered, while anything holds them
    std::optional<qreal> m_pageCaretY;             // where the caret stood in the view before pages turned
    bool m_turningPage = false;
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickAt;
};

} // namespace platform
