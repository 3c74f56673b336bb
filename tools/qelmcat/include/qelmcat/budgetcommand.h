#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace qelm::qelmcat {

// qelmcat orcamento ARQ.orcamento --catalogo FILE [--itens ITENS.csv] [--bdi PCT] [--xlsx SAIDA.xlsx] [--atualizar]:
// makes or opens a budget, saves what changed, writes the spreadsheet, and prints the direct cost, the BDI,
// the total and the ABC class of each item on out; notes on re-pricing go to err. args[0] is "orcamento".
// Throws (budget::BudgetError, CatalogueError) with the message for the user.
void runBudgetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace qelm::qelmcat
