// Printing a plain-text editor's document, behind a seam that tests point at a PDF file.
#pragma once

#include <QString>

namespace platform {

class FileTextEdit;

// Prints the whole text as one job on the default printer, titled, with no margins.
// Throws when no printer is available or the job fails.
void printPlainText(const FileTextEdit *editor, const QString &title);

// Sends every print job to this PDF file instead of a printer; empty restores the printer.
void setPrintToFile(const QString &pdfPath);

} // namespace platform
