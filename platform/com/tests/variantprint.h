/*
 * Prints a Variant as its kind name, then its text in quotes for numbers and strings and its
 * elements recursively for arrays, so gtest failures show readable values.
 */
#pragma once

#include <com/variant.h>

#include <ostream>

namespace qelm::com {

// Readable Variants in test failures: kind and value.
inline void PrintTo(const Variant& value, std::ostream* out) {
    *out << Variant::typeName(value.type());
    // Other kinds print only their name, since toString fails on Null.
    if (value.isNumeric() || value.type() == VarType::String)
        *out << " \"" << value.toString() << "\"";
    if (value.type() == VarType::Array) {
        *out << " (";
        for (const Variant& element : value.array().elements()) {
            PrintTo(element, out);
            *out << "; ";
        }
        *out << ")";
    }
}

} // namespace qelm::com
