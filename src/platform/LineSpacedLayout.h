// The editor's layout of its paragraphs: lines placed where paragraphs of their own would
// stand, and long paragraphs laid out in a time that grows with their text.
#pragma once

class QPlainTextDocumentLayout;
class QTextDocument;

namespace platform {

// A layout for the document of a FileTextEdit, owned by the document.
QPlainTextDocumentLayout *newLineSpacedLayout(QTextDocument *document);

} // namespace platform
