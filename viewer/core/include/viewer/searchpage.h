#pragma once

#include <viewer/pagecontext.h>

#include <string>

namespace qelm::viewer {

class Navigator;

// The search page "sm.html" with its two forms, by code and by service words;
// both are sent back to "sm.html", where the navigation handlers answer them.
class SearchPage final {
public:
    explicit SearchPage(const PageContext& context) : m_context(context) {}

    // Writes the search page and returns its path.
    std::string CreateSearchPage();
    // Writes the search page and shows it.
    void basSearch(Navigator& navigator);

private:
    const PageContext& m_context;
};

} // namespace qelm::viewer
