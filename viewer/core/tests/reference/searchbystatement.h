#pragma once

#include <viewer/pagecontext.h>

#include <string>

namespace qelm::viewer::reference {

// The service search's lists read one statement per group, subgroup and
// document list: the reference the set-based ServiceSearch and GroupSearch
// are checked and measured against. Each gives the same HTML as theirs.

// The list for a code, its spaces removed (ServiceSearch::SearchCode).
std::string searchCodeByStatement(const PageContext& context, const std::string& code);
// The list for words as the form sends them (GroupSearch::SearchDesc).
std::string searchDescByStatement(const PageContext& context, const std::string& formWords);

} // namespace qelm::viewer::reference
