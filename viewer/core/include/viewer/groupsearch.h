#pragma once

#include <viewer/pagecontext.h>

#include <dao/recordset.h>

#include <string>

namespace qelm::viewer {

// The lists of subgroups with their documents, tables and drawings that the
// service search results show, as one piece of HTML without line ends.
class GroupSearch final {
public:
    explicit GroupSearch(const PageContext& context) : m_context(context) {}

    // Every subgroup whose description, or whose group's, holds the words.
    // cDescSearch arrives form-encoded and is left decoded and in upper case.
    std::string SearchDesc(std::string& cDescSearch);
    // The entries of one subgroup, given its ID (as text) and its code.
    std::string ListSubFiles(const std::string& id, const std::string& code);

private:
    std::string documentLink(const dao::Recordset& rows) const;

    const PageContext& m_context;
};

} // namespace qelm::viewer
