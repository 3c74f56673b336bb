#pragma once

#include <viewer/pagecontext.h>

#include <string>

namespace qelm::viewer {

// The service price table page "tp.html" of a subgroup: the heading row of the
// asked code, then every price row of the code's four-character prefix.
class PricePage final {
public:
    explicit PricePage(const PageContext& context) : m_context(context) {}

    // Builds the page, writes "tp.html" and returns its full path.
    std::string CreateQueryAndShowTP(const std::string& cCodeSearch);
    // The heading row of the asked code, without line end.
    std::string cabecalho(const std::string& cCodeSearch);
    // The item rows, each piece ending in CR LF.
    std::string imprime(const std::string& cCodeSearch);

private:
    const PageContext& m_context;
};

} // namespace qelm::viewer
