// The editor's layout of its paragraphs: lines placed where paragraphs of their own would
// stand, and long paragraphs laid out in a time that grows with their text.
#pragma once

#include <QtGlobal>

class QPlainTextDocumentLayout;
class QTextBlock;
class QTextLine;
class QTextDocument;

namespace platform {

// A layout for the document of a FileTextEdit, owned by the document.
QPlainTextDocumentLayout *newLineSpacedLayout(QTextDocument *document);

// How many characters the paragraphs that the layout of a FileTextEdit's document laid out
// held, counted over every time one was laid out; -1 for another document.
qint64 charactersLaidOut(const QTextDocument *document);

// How far a row's height, rounded up, reaches below its text.
qreal rowRounding(const QTextLine &row);

// Whether a row of a laid out paragraph starts one of its lines after the first.
bool rowStartsLine(const QTextBlock &block, int row);

// Where a row of a laid out paragraph would stand as its line would in a paragraph of its own:
// a row before the start of a line sits by the rounding of its height lower than that.
qreal rowTopAsLine(const QTextBlock &block, int row);

} // namespace platform
