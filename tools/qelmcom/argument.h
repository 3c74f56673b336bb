#pragma once

#include <com/variant.h>

#include <string>

namespace qelm::tools {

// A command-line argument as a Variant: text, unless written int:N (Integer),
// long:N (Long), double:X, bool:true|false, null or missing. Throws
// cli::UsageError when a typed form does not hold a valid value of its type.
com::Variant parseArgument(const std::string& text);

// A value as one output line: text as it is, numbers in decimal, True/False,
// Null, Empty as nothing, an array's elements separated by TAB (in storage
// order, the first index varying fastest), an object as "Object".
std::string formatValue(const com::Variant& value);

} // namespace qelm::tools
