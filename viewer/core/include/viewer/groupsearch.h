#pragma once

#include <viewer/catalogrows.h>
#include <viewer/pagecontext.h>
#include <viewer/queryform.h>

#include <dao/recordset.h>

#include <string>

namespace qelm::viewer {

// The lists of subgroups with their documents, tables and drawings that the
// service search results show, as one piece of HTML without line ends.
class GroupSearch final {
public:
    explicit GroupSearch(const PageContext& context, QueryForm form = QueryForm::SetBased)
        : m_context(context), m_form(form) {}
    void setQueryForm(QueryForm form) { m_form = form; }

    // Every subgroup whose description, or whose group's, holds the words.
    // cDescSearch arrives form-encoded and is left decoded and in upper case.
    std::string SearchDesc(std::string& cDescSearch);
    // The entries of one subgroup, given its ID (as text) and its code, by
    // statements of its own.
    std::string ListSubFiles(const std::string& id, const std::string& code);
    // The same entries from a subgroup and documents read beforehand in sets,
    // appended to `list`.
    void appendSubgroupEntries(std::string& list, const SubgroupRow& subgroup,
                               const DocumentsBySubgroup& documents) const;

private:
    std::string searchDescByStatement(const std::string& words);
    std::string searchDescInSets(const std::string& words);
    std::string documentLink(const std::string& caminho, const std::string& nome) const;

    const PageContext& m_context;
    QueryForm m_form;
};

} // namespace qelm::viewer
