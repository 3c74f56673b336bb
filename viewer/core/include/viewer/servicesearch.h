#pragma once

#include <viewer/groupsearch.h>
#include <viewer/pagecontext.h>

#include <string>

namespace qelm::viewer {

// The results page of the service search, written to "sm.html": by code, the
// groups or subgroups whose codes begin with it; by words, the groups and
// subgroups whose names hold them; each with its documents and tables.
class ServiceSearch final {
public:
    explicit ServiceSearch(const PageContext& context) : m_context(context), m_groups(context) {}

    // Writes the results page and returns its path. Leaves the code without
    // spaces and the words decoded; cSelectSearch is not read.
    std::string SearchSM(std::string& cCodeSearch, std::string& cDescSearch, const std::string& cSelectSearch);
    // The list for a code (its spaces removed in place).
    std::string SearchCode(std::string& code);

private:
    std::string heading(const std::string& code, std::string& words) const;
    void appendSubgroupEntry(std::string& list, const SubgroupRow& subgroup,
                             const DocumentsBySubgroup& documents) const;
    std::string subgroupsByCode(const std::string& pattern);
    std::string groupsByCode(const std::string& pattern);

    const PageContext& m_context;
    GroupSearch m_groups;
};

} // namespace qelm::viewer
