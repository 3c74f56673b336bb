#pragma once

#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace qelm::dao::detail {

class SchemaCache;

// What the translation needs to know of a bound value: the statement it makes
// differs with these, never with the value itself.
struct ValueShape {
    bool text = false;
    bool ascii = true;
    bool likeRange = false;  // as a LIKE pattern it has an ASCII prefix to search an index with
    bool equalRange = false; // the same for the pattern that matches it exactly
    char code() const;
};
ValueShape shapeOf(std::string_view text);

// How one "?" of the SQLite statement gets its value: a caller's value
// (`param`) or a text written in the statement (`literal`); as it is, as the
// pattern that matches it exactly (`escape`), or as the lower or upper bound
// of its prefix range.
struct Binding {
    enum class Part { Whole, Lower, Upper };
    int param = -1;
    std::string literal;
    bool escape = false;
    Part part = Part::Whole;
};

struct Translation {
    std::string sql;
    std::vector<Binding> bindings;
    int parameterCount = 0; // "?" the caller must fill
};

// The SQLite statement for a statement of the engine's dialect, given the
// shapes of the caller's values (Binding describes the values).
Translation translateJet(std::string_view jet, const std::vector<ValueShape>& shapes, sqlite3* db, SchemaCache& schema);

// The text bound for a Binding, from the caller's value or the literal.
std::string boundText(const Binding& binding, std::string_view value);

} // namespace qelm::dao::detail
