#pragma once

#include <QString>
#include <QUrl>

namespace qelm::viewerui {

// What the browser needs to know of an address beyond what the handlers read.

// A local file whose name ends in ".pdf" (any case): a document the
// browser's PDF viewer shows.
bool isPdfDocument(const QUrl& url);

// The address a PDF document is opened at: fitted to the width of the view
// (the PDF viewer's open parameter "view=FitH" as the fragment). Other
// addresses, and documents that name a fragment of their own, stay as they are.
QUrl withPdfOpenParameters(const QUrl& url);
// The address as the handlers and the history know it: without the open
// parameter the browser added. Nothing else is taken away.
QUrl withoutPdfOpenParameters(const QUrl& url);

// The address of a PDF document opened at a page ("...pdf#page=N", as the
// search inside the documents links it) as the navigation handlers read it:
// without the page, whose "#" they would otherwise take for the materials
// index link. Any other address is returned as it is.
QString withoutPdfPage(const QString& address);

// The address in a link of the home page that opens a part of the tree
// ("arvore:especificacoes"): the part's name, or empty for any other address.
QString treePartOfLink(const QUrl& url);

} // namespace qelm::viewerui
