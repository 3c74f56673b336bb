#pragma once

// The text file of `reg export` and `reg import`: keys in brackets, each
// followed by its values, every name and every byte of data kept exactly.
// The format is described in docs/registry-export.md.

#include <registry/batch.h>
#include <registry/keypath.h>
#include <registry/value.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qelm::regtool {

using ExportedKey = registry::KeyContent;

struct ExportError {
    int line = 0;
    std::string message;
};

inline constexpr std::string_view kExportHeader = "QELM REGISTRY EXPORT 1";

std::string writeExport(const std::vector<ExportedKey>& keys);
std::variant<std::vector<ExportedKey>, ExportError> readExport(std::string_view text);

} // namespace qelm::regtool
