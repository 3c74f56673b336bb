#pragma once

#include <viewer/pagecontext.h>

#include <string>

namespace qelm::viewer {

// The materials table page "tm.html": the materials search form, then the
// table of one level of the materials hierarchy (0 the general index, 1 to 3
// the groups), its entries linked to the level below and back up.
class MaterialsPage final {
public:
    explicit MaterialsPage(const PageContext& context) : m_context(context) {}

    // Builds the page for a code and a level, writes "tm.html" and returns its path.
    std::string CreateQueryAndShowTM(const std::string& codigo, const std::string& Nivel);
    // The table part of the page; cFileHmtl is the page path the links start with.
    std::string ImprimeMT(const std::string& codigo, const std::string& Nivel, const std::string& cFileHmtl);

private:
    const PageContext& m_context;
};

} // namespace qelm::viewer
