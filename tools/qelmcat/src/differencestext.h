#pragma once

#include <edition/changes.h>

#include <iosfwd>

namespace qelm::qelmcat {

// The differences as a reader's summary in Portuguese: both editions, the counts, then each
// list of changes in the order the differences keep.
void writeDifferencesSummary(const edition::Differences& differences, std::ostream& out);

// The changes in the spreadsheet form of `export --planilha`, one row each, with the columns of
// the table mudancas.
void writeDifferencesPlanilha(const edition::Differences& differences, std::ostream& out);

} // namespace qelm::qelmcat
