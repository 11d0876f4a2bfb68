// Over-long lines held as several paragraphs of the editor's document, joined invisibly.
#pragma once

#include <QString>
#include <QTextBlock>

#include <algorithm>
#include <vector>

class QTextCursor;
class QTextDocument;

namespace platform {

// Qt lays a paragraph out whole, and passes over the whole of it for every edit, however
// little of it shows: a line of twenty million characters took seconds for every key. A line
// much longer than charactersPerPiece is therefore held in pieces of about that many
// characters, each a paragraph of its own. The paragraph break before a piece is a join, not a
// line break: the piece's paragraph format says so, and it reads as nothing.
//
// A piece's paragraph wraps on its own, so the rows of such a line break where the pieces
// join as well as where they wrap.

// Whether a paragraph continues the line of the paragraph before it.
bool continuesLine(const QTextBlock &block);

// A paragraph format that continues the line before, or one made from format that does not.
QTextBlockFormat continuingFormat(QTextBlockFormat format);
QTextBlockFormat lineStartFormat(QTextBlockFormat format);

// Cuts every paragraph of one line of a text grouped into paragraphs (LineGrouping.h) that is
// longer than twice charactersPerPiece into pieces of about that many characters, each a
// paragraph, and gives each piece its entry among the lines of each paragraph. A piece ends
// after a space where one is near, else between two characters that show apart (never within
// a surrogate pair or before a combining mark). Gives the numbers of the paragraphs that
// continue a line. The text is copied: it is for texts known to hold such a paragraph.
std::vector<int> cutLongParagraphs(QString &text, std::vector<int> &linesOfParagraph, qsizetype charactersPerPiece);

// Where, within units, a piece of about charactersPerPiece characters would end: a position
// between 1 and length - 1.
qsizetype pieceEnd(const char16_t *units, qsizetype length, qsizetype charactersPerPiece);

// The joins of a document: the positions of the paragraph breaks before pieces, followed
// through its changes. A join is a position of the document but none of the text, so the
// text's positions are the document's less the joins before them.
class Joins final
{
public:
    // The joins are these positions, in order.
    void set(std::vector<int> positions) { m_positions = std::move(positions); }
    // The document changed at [from, from + removed), now added characters long: the joins
    // after move along, and the paragraphs within are looked at anew.
    void follow(const QTextDocument &document, int from, int removed, int added);

    bool isEmpty() const { return m_positions.empty(); }
    // Whether the paragraph break at a position of the document is a join.
    bool isJoin(int position) const { return std::binary_search(m_positions.begin(), m_positions.end(), position); }
    // The position in the text of a position of the document: both sides of a join are one.
    int textPosition(int position) const;
    // The position of the document for a position of the text: after a join, on its piece.
    int documentPosition(int textPosition) const;
    // The joins within [from, to) of the document, counted from from.
    std::vector<qsizetype> within(int from, int to) const;
    // Takes the joins out of a text of the document's [from, to).
    void remove(QString &text, int from, int to) const;

private:
    std::vector<int> m_positions; // of the document, in order
};

} // namespace platform
