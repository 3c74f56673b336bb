#pragma once

#include <viewer/catalogrows.h>
#include <viewer/pagecontext.h>

#include <dao/recordset.h>

#include <string>

namespace qelm::viewer {

// The picture beside a document of this type in the lists.
const char* documentIcon(const std::string& type);

// The lists of subgroups with their documents, tables and drawings that the
// service search results show, as one piece of HTML without line ends.
class GroupSearch final {
public:
    explicit GroupSearch(const PageContext& context) : m_context(context) {}

    // Every subgroup whose description, or whose group's, holds the words.
    // cDescSearch arrives form-encoded and is left decoded and in upper case.
    std::string SearchDesc(std::string& cDescSearch);
    // The entries of a subgroup (documents, tables, drawings) from a subgroup and documents read beforehand in sets,
    // appended to `list`.
    void appendSubgroupEntries(std::string& list, const SubgroupRow& subgroup,
                               const DocumentsBySubgroup& documents) const;

    // The page of ours a document of the catalogue opens: its folder under
    // "arvore" and its file name, as an attribute value.
    std::string documentLink(const std::string& caminho, const std::string& nome) const;

private:
    std::string searchDescInSets(const std::string& words);

    const PageContext& m_context;
};

} // namespace qelm::viewer
