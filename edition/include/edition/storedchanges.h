#pragma once

// The changes stored in a catalogue (`qelmcat diferencas --gravar`), so that readers show
// what changed without the previous edition's file: the tables `mudancas` and `edicao_anterior`.

#include <edition/changes.h>

#include <sqlite/connection.h>

#include <optional>
#include <string_view>
#include <vector>

namespace qelm::edition {

// The statements that make the two tables (docs/catalogue.md quotes them).
std::string_view storedChangesSchema();

// Replaces the stored changes of the catalogue with these, and edicao_anterior with the old
// edition's identity (no row when it had none). Runs in a savepoint of its own. Throws EditionError.
void storeChanges(sqlite::Connection& db, const Differences& differences);

struct StoredChanges {
    std::optional<Identity> anterior; // the previous edition, when it carried an identity
    std::vector<Change> changes;      // in the order Differences keeps
};

// The stored changes, or nothing when the catalogue carries none. Throws EditionError.
std::optional<StoredChanges> readStoredChanges(sqlite::Connection& db);

} // namespace qelm::edition
