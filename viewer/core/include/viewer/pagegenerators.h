#pragma once

#include <string>

namespace qelm::viewer {

// The page generators that tree clicks and browser addresses lead to. Each
// writes its page file and returns the path to navigate to.
class PageGenerators {
public:
    virtual ~PageGenerators() = default;

    virtual std::string CreateQueryAndShowTP(const std::string& cCodeSearch) = 0;
    virtual std::string CreateQueryAndShowTM(const std::string& codigo, const std::string& Nivel) = 0;
    virtual std::string SearchSM(std::string& cCodeSearch, std::string& cDescSearch,
                                 const std::string& cSelectSearch) = 0;
    virtual std::string SearchMT(const std::string& cCodeSearch, std::string& cDescSearch,
                                 const std::string& cSelectSearch) = 0;
};

} // namespace qelm::viewer
