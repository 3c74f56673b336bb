#pragma once

#include <fulltext/searcher.h>

#include <string_view>
#include <vector>

namespace qelm::fulltext {

// The markers the index asks FTS5's snippet() to put around matched runs. The indexed text
// holds no control characters, so they cannot come from a document.
inline constexpr char kMatchStart = '\x01';
inline constexpr char kMatchEnd = '\x02';

// Splits a marked snippet into its runs, plain and matched.
std::vector<SnippetPart> snippetParts(std::string_view marked);

} // namespace qelm::fulltext
