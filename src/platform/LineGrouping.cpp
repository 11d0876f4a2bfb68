// How a file's lines are grouped into the editor's paragraphs, and which lines stand alone.
#include "platform/LineGrouping.h"

#include <QChar>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QStringView>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace platform {

// A line that wraps stands alone, since the editor counts a paragraph's wrapped rows for its
// scroll bar once the paragraph is shown, and each line's only once that line is.
WrapEstimate::WrapEstimate(qreal width, const QFont &font, qreal tabWidth) : m_width(width)
{
    const QFontMetricsF metrics(font);
    for (int c = 0; c < 256; ++c) {
        m_advance[c] = c < 0x20 || (c >= 0x7F && c < 0xA0) ? 0 : metrics.horizontalAdvance(QChar(c));
        m_widest = std::max(m_widest, m_advance[c]);
    }
    for (int c = 0x20; c < 0x7F; ++c)
        m_widestPlain = std::max(m_widestPlain, m_advance[c]);
    m_widest = std::max({m_widest, metrics.maxWidth(), tabWidth});
    for (int c = 0; c < 256; ++c) {
        if (m_advance[c] == 0)
            m_advance[c] = m_widest; // control characters are shown as the font may
    }
    m_advance[int('\t')] = tabWidth;
}

WrapEstimate WrapEstimate::of(const QPlainTextEdit *editor)
{
    qreal width = std::numeric_limits<qreal>::max();
    if (editor->lineWrapMode() != QPlainTextEdit::NoWrap)
        width = editor->viewport()->width() - 2 * editor->document()->documentMargin() - 1;
    return WrapEstimate(width, editor->document()->defaultFont(), editor->tabStopDistance());
}

bool WrapEstimate::mayWrap(const char16_t *units, qsizetype length) const
{
    if (qreal(length) * m_widest <= m_width)
        return false;
    qreal width = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = units[i];
        // Beyond Latin-1 (a wide or combined script, a fallback font): as wide as any.
        width += c < 256 ? m_advance[c] : 2 * m_widest;
        if (width > m_width)
            return true;
    }
    return false;
}

bool WrapEstimate::mayWrapPlain(const char16_t *units, qsizetype length) const
{
    return qreal(length) * m_widestPlain > m_width && mayWrap(units, length);
}

// Whether the line holds text that is not plainly left to right. A paragraph takes its
// direction from its first strong character and orders its text by the whole of it, so a
// line that could change the direction of others stands alone, as in its own paragraph.
bool mayRunRightToLeft(const char16_t *units, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        char32_t c = units[i];
        if (c < 0x0590)
            continue; // Latin, Greek, Cyrillic and the like: never right to left
        if (QChar::isHighSurrogate(c) && i + 1 < length && QChar::isLowSurrogate(units[i + 1]))
            c = QChar::surrogateToUcs4(char16_t(c), units[++i]);
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirPDF:
        case QChar::DirRLI:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// Whether a line stands alone in its paragraph, told what the pass that found its end saw of

namespace {

// Qt's document costs several microseconds for every paragraph it holds, and more per
// paragraph as it grows: a paragraph for each line made a file of a few million lines take
// most of a minute to open. Lines therefore go in several to a paragraph, joined by line
// separators, which the editor shows, moves over and deletes as the line breaks they are.
// A paragraph is laid out whole whenever any of it is shown or edited, so it stays short.
constexpr qsizetype charactersPerParagraph = 4096;

// Lines longer than this stand alone in their paragraphs: a paragraph is laid out whole.
constexpr qsizetype longLine = charactersPerParagraph / 4;

// it: most lines are printable ASCII, which need no more than their length.
bool standsAlone(const char16_t *units, qsizetype length, bool plain, const WrapEstimate &wrap, qsizetype tooLong)
{
    if (length > tooLong)
        return true;
    if (plain)
        return wrap.mayWrapPlain(units, length);
    return mayRunRightToLeft(units, length) || wrap.mayWrap(units, length);
}

} // namespace

// Turns the text's '\n's into paragraph and line separators, in place, and gives the number
// of lines of each paragraph. The last line break always ends a paragraph, so a text that
// ends in a line break ends, as before, in an empty paragraph.
std::vector<int> groupLines(QString &text, int linesPerParagraph, const WrapEstimate &wrap, qsizetype *longestLine,
                            qsizetype charactersPerPiece)
{
    // A line to be held in pieces stands alone too.
    const qsizetype tooLong = std::min(longLine, 2 * charactersPerPiece);
    std::vector<int> linesOfParagraph;
    const qsizetype last = text.lastIndexOf(QLatin1Char('\n'));
    qsizetype longest = text.size() - (last + 1);
    if (longestLine)
        *longestLine = longest;
    if (last < 0)
        return linesOfParagraph;
    char16_t *units = reinterpret_cast<char16_t *>(text.data());
    qsizetype paragraphStart = 0;
    qsizetype lineStart = 0;
    int lines = 0;
    const auto endParagraph = [&](qsizetype lineBreak) {
        units[lineBreak] = paragraphSeparator;
        linesOfParagraph.push_back(lines);
        paragraphStart = lineBreak + 1;
        lines = 0;
    };
    // Most files are ASCII without tabs throughout, which Qt tells in a quick pass over the
    // whole text: every line of such a text needs no more than its length. Otherwise each
    // line is looked at.
    const bool allPlain = QtPrivate::isAscii(QStringView(text)) && !text.contains(QLatin1Char('\t'));
    for (qsizetype i = text.indexOf(QLatin1Char('\n')); i >= 0;
         i = i == last ? -1 : text.indexOf(QLatin1Char('\n'), i + 1)) {
        bool plain = allPlain;
        if (!plain) {
            char16_t any = 0;
            char16_t lowest = 0xFFFF; // a tab or another control is below 0x20
            for (qsizetype j = lineStart; j < i; ++j) {
                any |= units[j];
                lowest = std::min(lowest, units[j]);
            }
            plain = any < 0x80 && lowest >= 0x20;
        }
        longest = std::max(longest, i - lineStart);
        if (lineStart == 0 || standsAlone(units + lineStart, i - lineStart, plain, wrap, tooLong)) {
            if (lines > 0)
                endParagraph(lineStart - 1);
            lines = 1;
            endParagraph(i);
        } else {
            ++lines;
            if (lines == linesPerParagraph || i - paragraphStart >= charactersPerParagraph || i == last)
                endParagraph(i);
            else
                units[i] = lineSeparator;
        }
        lineStart = i + 1;
    }
    if (longestLine)
        *longestLine = longest;
    return linesOfParagraph;
}

} // namespace platform
