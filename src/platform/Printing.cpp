// Printing through QPrinter: the editor's text at its real size, page after page over the
// printable area.
#include "platform/Printing.h"

#include "platform/Exception.h"
#include "platform/FileTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <memory>

namespace platform {
namespace {
QString s_printFile;
}

void setPrintToFile(const QString &pdfPath)
{
    s_printFile = pdfPath;
}

namespace {

// The editor's font at its real size on paper: a size in screen pixels becomes the points it
// stands for at the screen's resolution, so that it is not taken as printer pixels.
QFont paperFont(const FileTextEdit *editor)
{
    QFont font = editor->font();
    if (font.pixelSize() > 0) {
        const int dpi = editor->logicalDpiY() > 0 ? editor->logicalDpiY() : 96;
        font.setPointSizeF(font.pixelSize() * 72.0 / dpi);
    }
    return font;
}

// A copy of the editor's text laid out for the printer's pages: the editor's font and colour,
// lines wrapped within the page's width (a word longer than the width is broken), and no
// empty last line after a final line break, which could otherwise start a blank page.
// Every line is a paragraph of its own there: Qt's page layout can leave a line that is not
// a paragraph's first lying across the end of a page, where it is cut off and never printed.
std::unique_ptr<QTextDocument> pagedCopy(const FileTextEdit *editor, QPrinter *printer)
{
    QString text = editor->printableText();
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(paperFont(editor));
    document->setPlainText(text);
    text = QString();
    QTextOption option = editor->document()->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    document->documentLayout()->setPaintDevice(printer);
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setMargin(0);
    document->rootFrame()->setFrameFormat(frame);

    QTextCursor all(document.get());
    all.select(QTextCursor::Document);
    QTextCharFormat colour;
    colour.setForeground(editor->palette().color(QPalette::Text));
    all.mergeCharFormat(colour);

    if (document->blockCount() > 1 && document->lastBlock().length() <= 1) {
        QTextCursor end(document.get());
        end.movePosition(QTextCursor::End);
        end.deletePreviousChar();
    }
    document->setPageSize(printer->pageRect(QPrinter::DevicePixel).size());
    return document;
}

} // namespace

void printPlainText(const FileTextEdit *editor, const QString &title)
{
    std::unique_ptr<QPrinter> printer;
    if (s_printFile.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw Exception(QCoreApplication::translate("platform::Printing", "No printer is available for printing %1")
                                .arg(title));
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(s_printFile);
    }
    printer->setDocName(title);
    // No margins of our own: the text covers the printable area, which the printer's own
    // minimum margins bound.
    printer->setFullPage(false);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));

    if (!printer->isValid())
        throw Exception(QCoreApplication::translate("platform::Printing", "Cannot print %1").arg(title));
    pagedCopy(editor, printer.get())->print(printer.get());
    if (printer->printerState() == QPrinter::Error)
        throw Exception(QCoreApplication::translate("platform::Printing", "Cannot print %1").arg(title));
}

} // namespace platform
