#pragma once

// Shared states behind the handle classes; defined in the library's sources.
namespace qelm::dao::detail {
struct EngineState;
struct WorkspaceState;
struct DatabaseState;
struct RecordsetState;
struct TableDefState;
struct FieldState;
struct IndexState;
class FieldList;
} // namespace qelm::dao::detail
