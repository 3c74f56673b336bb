#pragma once

#include <string>

namespace qelm::viewer {

class Navigator;
class PageGenerators;

// The click of a tree node, by its tag: a document path is shown, "*" and a
// subgroup code shows that subgroup's price table, "#" the materials general
// index; an empty tag does nothing.
void nodeClick(const std::string& tag, PageGenerators& pages, Navigator& navigator);

} // namespace qelm::viewer
