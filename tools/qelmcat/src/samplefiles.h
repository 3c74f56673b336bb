#pragma once

#include <optional>
#include <string_view>

namespace qelm::qelmcat {

// A CSV file of the folder tools/qelmcat/sample, as the build embedded it; nothing for a name it lacks.
std::optional<std::string_view> builtInSampleFile(std::string_view name);

} // namespace qelm::qelmcat
