#pragma once

#include <sqlite3.h>

namespace qelm::fulltext {

// The name of the rank function registerRankFunction() adds for the page table.
inline constexpr const char* kRankFunction = "qelm_bm25";

// Adds to the connection the page table's rank: bm25 (k1 = 1.2) over the title (weighing
// ten times) and the page text, lower for a better match, as FTS5's own bm25() orders it,
// but without the page length: pages are of a size, and reading every matching page's
// length costs more than the rest of the query. A query of one word or phrase needs no
// inverse document frequency either (it would scale every score alike). Returns SQLite's code.
int registerRankFunction(sqlite3* db);

} // namespace qelm::fulltext
