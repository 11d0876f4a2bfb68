// The editor's layout of its paragraphs: lines placed where paragraphs of their own would
// stand, and long paragraphs laid out in a time that grows with their text.
#pragma once

#include <QtGlobal>

class QPlainTextDocumentLayout;
class QTextBlock;
class QTextDocument;

namespace platform {

// A layout for the document of a FileTextEdit, owned by the document.
QPlainTextDocumentLayout *newLineSpacedLayout(QTextDocument *document);

// How many characters the paragraphs that the layout of a FileTextEdit's document laid out
// held, counted over every time one was laid out; -1 for another document.
qint64 charactersLaidOut(const QTextDocument *document);

// Where a row of a laid out paragraph would stand as its line would in a paragraph of its own:
// a row before the start of a line sits by the rounding of its height lower than that.
qreal rowTopAsLine(const QTextBlock &block, int row);

} // namespace platform
