// Printing through QPrinter, with the document laid out over the whole printable page.
#include "platform/Printing.h"

#include "platform/Exception.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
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

void printPlainText(const QPlainTextEdit *editor, const QString &title)
{
    std::unique_ptr<QPrinter> printer;
    if (s_printFile.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw Exception(QStringLiteral("No printer is available for printing %1").arg(title));
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(s_printFile);
    }
    printer->setDocName(title);
    printer->setFullPage(true);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));

    // Lay a copy out at the page's size, so the platform adds no margin of its own.
    std::unique_ptr<QTextDocument> document(editor->document()->clone());
    document->setDefaultFont(editor->font());
    document->documentLayout()->setPaintDevice(printer.get());
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setMargin(0);
    document->rootFrame()->setFrameFormat(frame);
    QTextCursor all(document.get());
    all.select(QTextCursor::Document);
    QTextCharFormat colour;
    colour.setForeground(editor->palette().color(QPalette::Text));
    all.mergeCharFormat(colour);
    document->setPageSize(printer->pageRect(QPrinter::DevicePixel).size());

    if (!printer->isValid())
        throw Exception(QStringLiteral("Cannot print %1").arg(title));
    document->print(printer.get());
    if (printer->printerState() == QPrinter::Error)
        throw Exception(QStringLiteral("Cannot print %1").arg(title));
}

} // namespace platform
