#pragma once

#include <qelmcat/samplebuilder.h>

#include <filesystem>

namespace qelm::qelmcat {

// Turns the sample just built in cd (catalogue and arvore/) into its edition number edition:
// writes the edition's identity (edition 1 refers to April 2026, each next one to the month
// after), and for every edition after the first applies that month's changes, one month after
// the other: prices moved by varied amounts, a few services and materials added, removed,
// renamed or given a new unit, a price filled in, a text price, and a document added, one
// removed and one rewritten. The same edition is the same on every run.
void makeSampleEdition(const std::filesystem::path& cd, int edition);

} // namespace qelm::qelmcat
