#pragma once

#include <viewer/pagecontext.h>

#include <string>

namespace qelm::viewer {

// The materials search results, written to "tm.html": the search form again,
// the links back to the general index and the matching materials, as links to
// their groups' pages ("grupo") or as priced items (any other choice).
class MaterialsSearch final {
public:
    explicit MaterialsSearch(const PageContext& context) : m_context(context) {}

    // Writes the results page and returns its path. cDescSearch arrives
    // form-encoded and is left as the decoded words (blanks turned into "*"
    // before decoding).
    std::string SearchMT(const std::string& cCodeSearch, std::string& cDescSearch, const std::string& cSelectSearch);

private:
    const PageContext& m_context;
};

} // namespace qelm::viewer
