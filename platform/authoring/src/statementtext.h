#pragma once

#include <com/variant.h>

#include <optional>
#include <string>
#include <string_view>

namespace qelm::authoring {

// The statement with each "?" outside quotes and comments turned into $1, $2,
// ... for the PostgreSQL protocol; `count` receives how many there were.
std::string numberedPlaceholders(const std::string& sql, int& count);

// A bound value as the text PostgreSQL parses for it; nullopt for Null and
// Empty. Booleans are the automation's -1 and 0. Throws for arrays and objects.
std::optional<std::string> parameterText(const com::Variant& value);

// `text` with every occurrence of `secret` blanked out, for texts that come
// from a client library during a log-on.
std::string withoutSecret(std::string text, const std::string& secret);

// ASCII letters compared without regard to case.
bool sameName(std::string_view a, std::string_view b);

} // namespace qelm::authoring
