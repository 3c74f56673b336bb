#pragma once

#include <string>
#include <string_view>

namespace qelm::fulltext {

// The Portuguese stem of a word as the index holds it (lower case, without accents), itself
// without accents: "concretos" and "concreto" give "concret", "impermeabilizacoes" and
// "impermeabilizacao" give "impermeabiliz". The stemmer knows the endings by their accents, so
// the endings that lost them ("-cao", "-oes") get them back first, and a plural in "-oes"/"-aes"
// reads as its singular in "-ao". Empty for an empty word.
std::string stemOf(std::string_view foldedWord);

} // namespace qelm::fulltext
