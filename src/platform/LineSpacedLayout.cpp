// The editor's layout of its paragraphs: lines placed where paragraphs of their own would
// stand, and long paragraphs laid out in a time that grows with their text.
#include "platform/LineSpacedLayout.h"

#include "platform/LineGrouping.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform {
namespace {

// The editor's layout of its paragraphs, with the lines of a paragraph placed where they would
// stand as paragraphs of a line each. The editor's own puts a paragraph's rows their height
// apart, rounded up and less a negative leading, where a paragraph of its own takes its rows'
// whole height; and when it scrolls a row of a paragraph to the top, it measures to the bottom
// of the text of the row above, which falls short of the row's own top by that rounding. Lines
// grouped into one paragraph therefore stood closer than lines in paragraphs of their own, and
// scrolled a pixel short. Once a paragraph is laid out, each row is moved to where it would
// stand, and a row before the start of a line sits by the rounding lower, so that its text
// ends where the next line starts.
class LineSpacedLayout final : public QPlainTextDocumentLayout
{
public:
    explicit LineSpacedLayout(QTextDocument *document) : QPlainTextDocumentLayout(document) {}

    // How many characters the paragraphs laid out so far held, for a test of how much text a
    // step lays out.
    qint64 charactersLaidOut() const { return m_laidOut; }

    QRectF blockBoundingRect(const QTextBlock &block) const override
    {
        if (block.isValid() && block.length() > longParagraph && block.layout()->lineCount() == 0)
            const_cast<LineSpacedLayout *>(this)->layOutLongParagraph(block);
        else if (block.isValid() && block.layout()->lineCount() == 0)
            m_laidOut += block.length(); // the editor's own layout lays it out now
        const QRectF bounds = QPlainTextDocumentLayout::blockBoundingRect(block);
        // Only a paragraph of several lines (its count is kept with it), freshly laid out.
        if (block.userState() <= 1 || !placeAsLines(block))
            return bounds;
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override
    {
        // An edit within one long paragraph: the editor's own layout would lay it out again at
        // once, in its own way; it is laid out anew when next shown instead.
        QTextDocument *doc = document();
        const QTextBlock block = doc->findBlock(from);
        if (doc->blockCount() == m_blockCount && block.length() > longParagraph &&
            doc->findBlock(std::max(0, from + charsRemoved + charsAdded - 1)) == block) {
            QTextBlock(block).clearLayout();
            Q_EMIT update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
            return;
        }
        // Within one paragraph, the editor's own layout lays that paragraph out again at once.
        if (doc->blockCount() == m_blockCount && block.isValid() &&
            doc->findBlock(std::max(0, from + charsRemoved + charsAdded - 1)) == block)
            m_laidOut += block.length();
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        m_blockCount = doc->blockCount();
    }

private:
    // A paragraph this long is laid out here. Qt's layout, wrapping at word boundaries and
    // else anywhere, looks for a word's end to the end of the paragraph for every row of a
    // run without spaces: a line of a million such characters took a quarter of a minute, and
    // as long again for every key typed into it. Where such a run is long, rows are broken
    // anywhere, which is what Qt's layout comes to there, in a time that grows with the text.
    // And the layout keeps what it measured: without it every blink of the caret in the
    // paragraph measured the whole text again.
    static constexpr int longParagraph = 16384;

    static bool hasLongRunWithoutSpace(const QString &text)
    {
        qsizetype run = 0;
        for (const QChar c : text) {
            run = c.isSpace() ? 0 : run + 1;
            if (run >= longParagraph)
                return true;
        }
        return false;
    }

    void layOutLongParagraph(const QTextBlock &block)
    {
        QTextDocument *doc = document();
        QTextLayout *layout = block.layout();
        m_laidOut += block.length();
        QTextOption option = doc->defaultTextOption();
        if (option.wrapMode() != QTextOption::NoWrap && hasLongRunWithoutSpace(block.text()))
            option.setWrapMode(QTextOption::WrapAnywhere);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        const qreal margin = doc->documentMargin();
        // The width the editor gave its layout (its frame is as wide, as lines wrap).
        const qreal given = frameBoundingRect(doc->rootFrame()).width();
        const qreal width = (given > 0 ? given : qreal(INT_MAX)) - 2 * margin;
        qreal height = 0;
        layout->beginLayout();
        for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
            row.setLeadingIncluded(true);
            row.setLineWidth(width);
            row.setPosition(QPointF(margin, height));
            height += row.height() + (row.leading() < 0 ? std::ceil(row.leading()) : 0);
        }
        layout->endLayout();
        const int lines = doc->lineCount();
        QTextBlock(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
        if (doc->lineCount() != lines)
            Q_EMIT documentSizeChanged(documentSize());
    }

    int m_blockCount = 1;
    mutable qint64 m_laidOut = 0;

    // The row after a row within one line, as the editor lays out a paragraph's rows.
    static qreal rowAdvance(const QTextLine &row)
    {
        return row.height() + (row.leading() < 0 ? std::ceil(row.leading()) : 0);
    }

    static bool placeAsLines(const QTextBlock &block)
    {
        QTextLayout *layout = block.layout();
        const int rows = layout->lineCount();
        if (rows <= 1)
            return false;
        const QTextLine first = layout->lineAt(0);
        if (rowRounding(first) == 0 && first.leading() >= 0)
            return false; // whole-pixel rows: where the editor put them
        if (first.y() != 0)
            return false; // placed already
        for (int i = 1; i < rows; ++i) {
            const QTextLine previous = layout->lineAt(i - 1);
            if (layout->lineAt(i).y() != previous.y() + rowAdvance(previous))
                return false; // placed already
        }
        qreal top = 0; // where the row stands as part of a paragraph a line
        bool moved = false;
        bool startsLine = false;
        for (int i = 0; i < rows; ++i) {
            QTextLine row = layout->lineAt(i);
            if (i > 0) {
                const QTextLine previous = layout->lineAt(i - 1);
                top += startsLine ? previous.height() : rowAdvance(previous);
            }
            const bool beforeLine = i + 1 < rows && rowStartsLine(block, i + 1);
            startsLine = beforeLine; // for the next row
            const qreal y = top + (beforeLine ? rowRounding(row) : 0);
            if (row.y() != y) {
                row.setPosition(QPointF(row.x(), y));
                moved = true;
            }
        }
        return moved;
    }
};

} // namespace

qint64 charactersLaidOut(const QTextDocument *document)
{
    const auto *layout = dynamic_cast<const LineSpacedLayout *>(document->documentLayout());
    return layout ? layout->charactersLaidOut() : -1;
}

qreal rowRounding(const QTextLine &row)
{
    return row.height() - row.naturalTextRect().height();
}

bool rowStartsLine(const QTextBlock &block, int row)
{
    const int start = block.layout()->lineAt(row).textStart();
    return start > 0 && block.document()->characterAt(block.position() + start - 1) == QChar(lineSeparator);
}

qreal rowTopAsLine(const QTextBlock &block, int row)
{
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout->lineAt(row);
    const bool beforeLine = row + 1 < layout->lineCount() && rowStartsLine(block, row + 1);
    return beforeLine ? line.y() - rowRounding(line) : line.y();
}

QPlainTextDocumentLayout *newLineSpacedLayout(QTextDocument *document)
{
    return new LineSpacedLayout(document);
}

} // namespace platform
