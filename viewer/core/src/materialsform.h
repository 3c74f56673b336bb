#pragma once

#include <viewer/pagetext.h>

#include <string>

namespace qelm::viewer {

// The materials search form at the top of the materials pages, from its
// opening tag to "</form>"; it is sent to the page's own path.
void appendMaterialsForm(PageText& page, const std::string& pagePath);

// The row that stands for an empty materials result (no line end).
void appendNoItemsRow(PageText& page);

} // namespace qelm::viewer
