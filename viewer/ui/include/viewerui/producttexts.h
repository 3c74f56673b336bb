#pragma once

#include <QString>

namespace qelm::viewerui {

// The product's name as its windows and message boxes show it.
inline constexpr char16_t kProductName[] = u"Talvora";
// The catalogue's name, as the header of a printed page shows it.
inline constexpr char16_t kCatalogueName[] = u"Talvora \u2013 Catálogo Técnico de Engenharia";

// The main window's title while a page with this title is shown: the page's
// title and the product's name; the product's name alone for a page without a
// title, and the page's title alone when it names the product already.
QString windowTitleFor(const QString& pageTitle);

} // namespace qelm::viewerui
