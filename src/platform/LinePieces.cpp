// Over-long lines held as several paragraphs of the editor's document, joined invisibly.
#include "platform/LinePieces.h"

#include "platform/LineGrouping.h"
#include "platform/TextSnapshot.h"

#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace platform {
namespace {

// The paragraph format property that marks a paragraph continuing the line before it.
constexpr int continuesLineProperty = QTextFormat::UserProperty + 0x2030;

} // namespace

bool continuesLine(const QTextBlock &block)
{
    return block.isValid() && block.blockFormat().boolProperty(continuesLineProperty);
}

QTextBlockFormat continuingFormat(QTextBlockFormat format)
{
    format.setProperty(continuesLineProperty, true);
    return format;
}

QTextBlockFormat lineStartFormat(QTextBlockFormat format)
{
    format.clearProperty(continuesLineProperty);
    return format;
}

qsizetype pieceEnd(const char16_t *units, qsizetype length, qsizetype charactersPerPiece)
{
    const qsizetype target = std::clamp(charactersPerPiece, qsizetype(1), length - 1);
    // After a space, where one is within the last quarter: there the rows break anyway.
    for (qsizetype at = target; at > target - target / 4 && at > 1; --at) {
        if (units[at - 1] == u' ' || units[at - 1] == u'\t')
            return at;
    }
    // Else where one character ends and the next begins as the user sees them, looked for in
    // a little of the text around.
    constexpr qsizetype around = 32;
    const qsizetype from = std::max(qsizetype(0), target - around);
    const qsizetype to = std::min(length, target + around);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, reinterpret_cast<const QChar *>(units + from),
                                   to - from);
    characters.setPosition(target - from);
    if (characters.isAtBoundary() && target > from)
        return target;
    const qsizetype before = characters.toPreviousBoundary();
    if (before >= 0 && from + before >= 1)
        return from + before;
    characters.setPosition(target - from);
    const qsizetype after = characters.toNextBoundary();
    return after > 0 && from + after < length ? from + after : target;
}

std::vector<int> cutLongParagraphs(QString &text, std::vector<int> &linesOfParagraph, qsizetype charactersPerPiece)
{
    std::vector<int> continuing;
    const qsizetype longest = 2 * charactersPerPiece;
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    QString cut;
    cut.reserve(size + size / charactersPerPiece + 1);
    std::vector<int> lines;
    lines.reserve(linesOfParagraph.size() + std::size_t(size / charactersPerPiece));
    int paragraph = 0;
    for (qsizetype start = 0; start <= size; ++paragraph) {
        qsizetype end = text.indexOf(QChar(paragraphSeparator), start);
        if (end < 0)
            end = size;
        const int linesHere =
            std::size_t(paragraph) < linesOfParagraph.size() ? linesOfParagraph[std::size_t(paragraph)] : 1;
        qsizetype at = start;
        while (linesHere <= 1 && end - at > longest) {
            const qsizetype piece = pieceEnd(units + at, end - at, charactersPerPiece);
            cut.append(QStringView(units + at, piece));
            cut.append(QChar(paragraphSeparator));
            lines.push_back(1);
            at += piece;
            continuing.push_back(int(lines.size()));
        }
        cut.append(QStringView(units + at, end - at));
        if (end < size)
            cut.append(QChar(paragraphSeparator));
        lines.push_back(linesHere);
        start = end + 1;
    }
    text = std::move(cut);
    linesOfParagraph = std::move(lines); // the last paragraph's too, which is harmless
    return continuing;
}

void Joins::follow(const QTextDocument &document, int from, int removed, int added)
{
    // A change of a paragraph's format starts where the paragraph does, after the break
    // before it.
    const auto first = std::lower_bound(m_positions.begin(), m_positions.end(), from - 1);
    const auto last = std::lower_bound(first, m_positions.end(), from + removed);
    for (auto it = last; it != m_positions.end(); ++it)
        *it += added - removed;
    auto at = m_positions.erase(first, last);
    for (QTextBlock block = document.findBlock(std::max(0, from)); block.isValid() && block.position() <= from + added;
         block = block.next()) {
        if (block.position() >= from && block.position() > 0 && continuesLine(block))
            at = std::next(m_positions.insert(at, block.position() - 1));
    }
}

int Joins::textPosition(int position) const
{
    const auto before = std::lower_bound(m_positions.begin(), m_positions.end(), position);
    return position - int(before - m_positions.begin());
}

int Joins::documentPosition(int textPosition) const
{
    // The i-th join stands at the text's position m_positions[i] - i; every join at or before
    // the text's position comes before it.
    int first = 0;
    int last = int(m_positions.size());
    while (first < last) {
        const int middle = (first + last) / 2;
        if (m_positions[std::size_t(middle)] - middle <= textPosition)
            first = middle + 1;
        else
            last = middle;
    }
    return textPosition + first;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a range, from and to as everywhere.
std::vector<qsizetype> Joins::within(int from, int to) const
{
    std::vector<qsizetype> found;
    for (auto it = std::lower_bound(m_positions.begin(), m_positions.end(), from); it != m_positions.end() && *it < to;
         ++it)
        found.push_back(*it - from);
    return found;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a range, from and to as everywhere.
void Joins::remove(QString &text, int from, int to) const
{
    const std::vector<qsizetype> joins = within(from, to);
    if (!joins.empty())
        text.resize(leaveOut(reinterpret_cast<char16_t *>(text.data()), text.size(), joins));
}

} // namespace platform
