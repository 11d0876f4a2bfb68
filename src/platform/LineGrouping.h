// How a file's lines are grouped into the editor's paragraphs, and which lines stand alone.
#pragma once

#include <QString>

#include <vector>

class QFont;
class QPlainTextEdit;

namespace platform {

// The separators of the editor's document: a paragraph's lines are joined by line
// separators, and paragraphs end in paragraph separators.
constexpr char16_t paragraphSeparator = 0x2029;
constexpr char16_t lineSeparator = 0x2028;

// Whether a line might not fit the editor's width, measured cheaply and erring towards
// "might".
class WrapEstimate final
{
public:
    WrapEstimate(qreal width, const QFont &font, qreal tabWidth);
    // The width that the editor lays its lines out in, less a pixel for rounding; with no
    // wrapping, nothing wraps.
    static WrapEstimate of(const QPlainTextEdit *editor);

    bool mayWrap(const char16_t *units, qsizetype length) const;
    // The same for a line of printable ASCII without tabs, which most lines of a file are.
    bool mayWrapPlain(const char16_t *units, qsizetype length) const;

private:
    qreal m_width;
    qreal m_widest = 0;
    qreal m_widestPlain = 0;
    qreal m_advance[256] = {};
};

// Whether a line holds text that is not plainly left to right (a strong right-to-left
// character, an Arabic number or a bidi control): such a line stands alone in its paragraph.
bool mayRunRightToLeft(const char16_t *units, qsizetype length);

// Turns the text's '\n's into paragraph and line separators, in place, at most
// linesPerParagraph lines to a paragraph, and gives the number of lines of each paragraph.
// The first line, a line that may run right to left, a long line and one that may wrap stand
// alone. The last line break always ends a paragraph, so a text that ends in a line break ends
// in an empty paragraph. Tells, where asked, how long the longest line is. A line longer than
// twice charactersPerPiece, to be held in pieces (LinePieces.h), stands alone.
std::vector<int> groupLines(QString &text, int linesPerParagraph, const WrapEstimate &wrap,
                            qsizetype *longestLine = nullptr, qsizetype charactersPerPiece = qsizetype(1) << 30);

} // namespace platform
