#pragma once

#include <QString>

class QPrinter;

namespace qelm::viewerui {

// Prints the pages of the PDF document in file on printer, each page rendered
// by Qt's PDF module. On paper each page is fitted to the printable area. A
// printer that writes a PDF file gets pages of the document's own sizes, and
// under each page's picture the page's words at their places, so that the
// printed file can be searched and its text copied as the document's can.
// False, with the reason in error, when the document cannot be read or the
// printer cannot be started.
bool printPdfDocument(const QString& file, QPrinter& printer, QString& error);

} // namespace qelm::viewerui
