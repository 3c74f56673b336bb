#pragma once

#include <sqlite3.h>

namespace qelm::fulltext {

// The name of the rank function registerRankFunction() adds for the page table.
inline constexpr const char* kRankFunction = "qelm_bm25";

// Adds to the connection the page table's rank: bm25 (k1 = 1.2) over the title (weighing
// ten times) and the page text, lower for a better match, as FTS5's own bm25() orders it,
// but without the page length: pages are of a size, and reading every matching page's
// length costs more than the rest of the query. A query of one word or phrase needs no
// inverse document frequency either (it would scale every score alike).
//
// Its optional argument tells each phrase's kind ('e' as typed, 's' another form of a word's
// stem, 'n' left out: querytranslation.h). Every phrase found as typed adds kExactStep, more
// than any score, so that the words as typed rank above their other forms: exactSteps() reads
// that count back. Returns SQLite's code.
int registerRankFunction(sqlite3* db);

inline constexpr double kExactStep = 1e6;

inline int exactSteps(double rank) {
    return static_cast<int>(-rank / kExactStep);
}

} // namespace qelm::fulltext
