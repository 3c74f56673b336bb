#pragma once

namespace qelm::viewer {

// How the tree and the service search read the catalogue. The set-based form
// runs a few statements per section or search, joined and ordered by the
// engine, and groups their rows in memory; it is what the viewer uses. The
// form of one statement per subgroup and per list is kept as the reference
// the set-based form is checked and measured against.
enum class QueryForm {
    SetBased,
    ByStatement,
};

} // namespace qelm::viewer
