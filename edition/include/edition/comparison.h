#pragma once

// Comparing two editions: two catalogue files, or two CD folders (then their documents too).

#include <edition/changes.h>

#include <filesystem>

namespace qelm::edition {

// The changes from the old to the new edition. antigo and novo are both catalogue files or
// both CD folders (a folder holding "dbqelmcd.swd"; then documents are compared by the
// content of their files below "arvore/" too). Throws EditionError, in Portuguese, for: a
// path that does not exist, a file beside a folder, a folder without catalogue, the same
// file twice, a file that is not a catalogue (not SQLite, or without the five tables and
// their columns), catalogues whose tables have different columns, and two editions of the
// same reference month.
Differences compareEditions(const std::filesystem::path& antigo, const std::filesystem::path& novo);

// The changes between two lists of rows of one table (the comparison's core, for tests).
std::vector<Change> compareItems(const ItemList& antiga, const ItemList& nova, ItemTable table);

// The catalogue file of a CD folder, or the path itself when it is a file.
std::filesystem::path catalogueFile(const std::filesystem::path& path);

} // namespace qelm::edition
