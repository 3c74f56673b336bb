/*
 * Rewrites a statement of the engine's dialect as SQLite SQL, token by token. Translator first
 * numbers the "?" parameters and collects table names and aliases. It then walks the tokens and
 * emits each one, space-separated. Comparisons of a known column with a text value are rewritten
 * to compare without regard to case, either with COLLATE NOCASE, with LIKE, or as a NOCASE index
 * range around the value's ASCII prefix. Every value becomes "?" plus a Binding saying how to fill
 * it. The SQL depends only on the caller's ValueShapes, never on their values.
 */
#include "jettranslator.h"

#include "errors.h"
#include "fieldtype.h"
#include "jettokenizer.h"
#include "likepattern.h"
#include "schemacache.h"

#include <text/lettercase.h>

#include <array>
#include <unordered_map>

namespace qelm::dao::detail {
namespace {

bool isKeyword(const Token& token) {
    // A word in this list is never taken as a table or column name, whatever its letter case.
    static constexpr std::array<std::string_view, 52> words = {
        "SELECT",  "FROM",   "WHERE", "AND",    "OR",       "NOT",         "LIKE",   "ORDER",  "BY",
        "ASC",     "DESC",   "AS",    "ON",     "JOIN",     "INNER",       "LEFT",   "RIGHT",  "OUTER",
        "GROUP",   "HAVING", "UNION", "ALL",    "DISTINCT", "DISTINCTROW", "NULL",   "IS",     "IN",
        "BETWEEN", "TRUE",   "FALSE", "EXISTS", "INSERT",   "INTO",        "VALUES", "UPDATE", "SET",
        "DELETE",  "CREATE", "TABLE", "INDEX",  "DROP",     "ALTER",       "CASE",   "WHEN",   "THEN",
        "ELSE",    "END",    "TOP",   "LIMIT",  "COLLATE",  "PRIMARY",     "KEY"};
    if (token.kind != TokenKind::Word)
        return false;
    for (auto word : words)
        if (token.upper == word)
            return true;
    return false;
}

bool isName(const Token& token) {
    return token.kind == TokenKind::QuotedName || (token.kind == TokenKind::Word && !isKeyword(token));
}

bool isAnyWord(const Token& token, std::initializer_list<std::string_view> words) {
    for (auto word : words)
        if (token.isWord(word))
            return true;
    return false;
}

bool isAnySymbol(const Token& token, std::initializer_list<std::string_view> symbols) {
    for (auto symbol : symbols)
        if (token.isSymbol(symbol))
            return true;
    return false;
}

class Translator final {
public:
    Translator(std::string_view jet, const std::vector<ValueShape>& shapes, sqlite3* db, SchemaCache& schema)
        : m_tokens(tokenizeJet(jet)), m_shapes(shapes), m_db(db), m_schema(schema) {}

    Translation run();

private:
    // Any index past the end yields the End token, so lookahead such as at(k + 3) needs no bounds
    // check.
    const Token& at(std::size_t i) const { return m_tokens[std::min(i, m_tokens.size() - 1)]; }
    void emit(std::string_view piece);
    void emitValue(std::size_t i, bool escape = false, Binding::Part part = Binding::Part::Whole);
    void emitRange(const std::string& column, std::size_t value, bool escape);
    std::string plain(const Token& token) const;

    void numberParameters();
    void collectTables();
    std::size_t columnLength(std::size_t i) const;
    std::string columnText(std::size_t i, std::size_t length) const;
    const ColumnInfo* resolve(std::size_t i, std::size_t length);
    std::size_t column(std::size_t i, std::size_t length);
    bool isValue(std::size_t i) const;
    ValueShape shapeAt(std::size_t i) const;
    bool boundaryBefore(std::size_t i) const;
    bool valueEndsAt(std::size_t i) const;
    bool orderTermEndsAt(std::size_t i) const;

    std::vector<Token> m_tokens;
    const std::vector<ValueShape>& m_shapes;
    sqlite3* m_db;
    SchemaCache& m_schema;
    std::vector<int> m_paramAt;
    std::unordered_map<std::string, std::string> m_aliases;
    std::vector<std::string> m_tables;
    Translation m_out;
    int m_depth = 0;
    int m_orderDepth = 0;
    bool m_inOrderBy = false;
    bool m_inSet = false; // UPDATE ... SET: assignments, not comparisons
};

void Translator::emit(std::string_view piece) {
    if (!m_out.sql.empty())
        m_out.sql += ' ';
    m_out.sql += piece;
}

void Translator::emitValue(std::size_t i, bool escape, Binding::Part part) {
    emit("?");
    Binding binding;
    binding.escape = escape;
    binding.part = part;
    if (m_tokens[i].kind == TokenKind::Parameter) {
        // The caller's value is kept with escape and part, and turned into text at bind time.
        binding.param = m_paramAt[i];
    } else {
        // A literal's text is computed now with escape and part applied. Both are then reset so
        // boundText does not apply them a second time.
        binding.literal = boundText(binding, m_tokens[i].text);
        binding.escape = false;
        binding.part = Binding::Part::Whole;
    }
    m_out.bindings.push_back(std::move(binding));
}

// `column LIKE pattern` as a range of the column's NOCASE index around the
// pattern's prefix, the pattern itself deciding within it.
void Translator::emitRange(const std::string& column, std::size_t value, bool escape) {
    // For pattern "Ab*" the three bindings are lower "ab", upper "ac" and the whole "Ab*".
    emit("(" + column + " >=");
    emitValue(value, escape, Binding::Part::Lower);
    emit("COLLATE NOCASE AND " + column + " <");
    emitValue(value, escape, Binding::Part::Upper);
    emit("COLLATE NOCASE AND " + column + " LIKE");
    emitValue(value, escape);
    emit(")");
}

std::string Translator::plain(const Token& token) const {
    switch (token.kind) {
    case TokenKind::QuotedName:
        return quoteName(token.text);
    case TokenKind::Symbol:
        // "&" joins texts in the dialect and becomes SQLite's "||". TRUE becomes -1.
        return token.text == "&" ? "||" : token.text;
    case TokenKind::Word:
        if (token.upper == "TRUE")
            return "-1";
        if (token.upper == "FALSE")
            return "0";
        if (token.upper == "DISTINCTROW")
            return "DISTINCT";
        return token.text;
    default:
        return token.text;
    }
}

void Translator::numberParameters() {
    m_paramAt.assign(m_tokens.size(), -1);
    for (std::size_t i = 0; i < m_tokens.size(); ++i)
        if (m_tokens[i].kind == TokenKind::Parameter)
            m_paramAt[i] = m_out.parameterCount++;
    auto given = static_cast<int>(m_shapes.size());
    if (given < m_out.parameterCount)
        throw engineError(err::TooFewParameters, std::to_string(m_out.parameterCount - given));
    if (given > m_out.parameterCount)
        throw engineError(err::InvalidArgument);
}

// The tables after FROM, JOIN, UPDATE and INTO, with their aliases.
void Translator::collectTables() {
    for (std::size_t i = 0; i < m_tokens.size(); ++i) {
        if (!isAnyWord(m_tokens[i], {"FROM", "JOIN", "UPDATE", "INTO"}))
            continue;
        // Only FROM takes a comma-separated list. JOIN, UPDATE and INTO each name a single table.
        bool list = m_tokens[i].isWord("FROM");
        std::size_t k = i + 1;
        while (isName(at(k))) {
            const std::string table = at(k).text;
            m_tables.push_back(table);
            // Keys are lower case and each table name maps to itself. "FROM Orders o, Customers AS
            // c" maps orders and o to Orders, and customers and c to Customers.
            m_aliases[text::asciiLowerCase(table)] = table;
            ++k;
            if (at(k).isWord("AS") && isName(at(k + 1)))
                ++k;
            if (isName(at(k)))
                m_aliases[text::asciiLowerCase(at(k++).text)] = table;
            if (!list || !at(k).isSymbol(","))
                break;
            ++k;
        }
    }
}

std::size_t Translator::columnLength(std::size_t i) const {
    // A name followed by "(" is a function call, not a column, and gives length 0.
    if (!isName(at(i)) || at(i + 1).isSymbol("("))
        return 0;
    // The qualified form "t.col" takes three tokens. "t.f(" gives 1, leaving "f(" to be read as a
    // call later.
    if (at(i + 1).isSymbol(".") && isName(at(i + 2)) && !at(i + 3).isSymbol("("))
        return 3;
    return 1;
}

std::string Translator::columnText(std::size_t i, std::size_t length) const {
    return length == 1 ? plain(m_tokens[i]) : plain(m_tokens[i]) + "." + plain(m_tokens[i + 2]);
}

const ColumnInfo* Translator::resolve(std::size_t i, std::size_t length) {
    if (length == 3) {
        auto table = m_aliases.find(text::asciiLowerCase(m_tokens[i].text));
        // An unknown alias or table, or a missing column, gives nullptr, and the column is then
        // treated as unknown.
        const TableInfo* info = table == m_aliases.end() ? nullptr : m_schema.table(m_db, table->second);
        return info ? info->find(m_tokens[i + 2].text) : nullptr;
    }
    const ColumnInfo* found = nullptr;
    for (const auto& table : m_tables) {
        const TableInfo* info = m_schema.table(m_db, table);
        const ColumnInfo* column = info ? info->find(m_tokens[i].text) : nullptr;
        // A name found in two collected tables is ambiguous and resolves to nothing.
        if (column && found)
            return nullptr; // ambiguous: leave it to SQLite
        found = column ? column : found;
    }
    return found;
}

bool Translator::isValue(std::size_t i) const {
    return at(i).kind == TokenKind::String || at(i).kind == TokenKind::Parameter;
}

ValueShape Translator::shapeAt(std::size_t i) const {
    if (m_tokens[i].kind == TokenKind::String)
        return shapeOf(m_tokens[i].text);
    // The caller's shape is the one at this "?"'s position among the parameters.
    return m_shapes[static_cast<std::size_t>(m_paramAt[i])];
}

bool Translator::boundaryBefore(std::size_t i) const {
    if (i == 0)
        return true;
    const Token& before = m_tokens[i - 1];
    // A rewrite is only made where the column starts a condition, so in "a + b = 'x'" the b is
    // left as written.
    return isAnyWord(before, {"WHERE", "AND", "OR", "NOT", "ON", "HAVING", "WHEN", "THEN", "ELSE", "SELECT"}) ||
           isAnySymbol(before, {"(", ","});
}

bool Translator::valueEndsAt(std::size_t i) const {
    const Token& next = at(i);
    // The value must also close the condition, so "a = 'x' & b" is not rewritten.
    return next.kind == TokenKind::End || isAnySymbol(next, {")", ",", ";"}) ||
           isAnyWord(next, {"AND", "OR", "ORDER", "GROUP", "HAVING", "UNION", "THEN", "ELSE", "END", "WHEN", "LIMIT"});
}

bool Translator::orderTermEndsAt(std::size_t i) const {
    const Token& next = at(i);
    return next.kind == TokenKind::End || isAnySymbol(next, {")", ",", ";"}) ||
           isAnyWord(next, {"ASC", "DESC", "LIMIT", "UNION"});
}

// A column, and what follows it when the engine's rules need a rewrite.
std::size_t Translator::column(std::size_t i, std::size_t length) {
    const ColumnInfo* info = resolve(i, length);
    const std::string name = columnText(i, length);
    const std::size_t op = i + length;
    // An ORDER BY term is a bare column at the ORDER BY's own depth, directly after BY or a comma
    // and followed by the term's end.
    if (m_inOrderBy && m_depth == m_orderDepth && (at(i - 1).isWord("BY") || at(i - 1).isSymbol(",")) &&
        orderTermEndsAt(op)) {
        // Text sorts without regard to case; an unknown name may be a text alias.
        bool collate = info ? info->text && !info->nocase : length == 1;
        emit(collate ? name + " COLLATE NOCASE" : name);
        return op;
    }
    // When no rewrite applies, only the column is emitted. The operator and value then pass
    // through the main loop unchanged.
    if (m_inSet || !boundaryBefore(i) || !isValue(op + 1) || !valueEndsAt(op + 2)) {
        emit(name);
        return op;
    }
    const ValueShape shape = shapeAt(op + 1);
    // A LIKE with an ASCII prefix, on a column that leads a NOCASE index, is narrowed to that
    // index's range.
    if (m_tokens[op].isWord("LIKE") && shape.text && shape.likeRange && info && info->leadsNocaseIndex) {
        emitRange(name, op + 1, false);
        return op + 2;
    }
    // Numbers, other parameters and operators other than comparisons are left to SQLite's own
    // rules.
    if (!shape.text || !isAnySymbol(m_tokens[op], {"=", "==", "<>", "!=", "<", ">", "<=", ">="})) {
        emit(name);
        return op;
    }
    const bool equal = isAnySymbol(m_tokens[op], {"=", "=="});
    if ((equal || isAnySymbol(m_tokens[op], {"<>", "!="})) && !shape.ascii) {
        // NOCASE folds ASCII only: accented letters compare as a pattern of themselves.
        if (equal && shape.equalRange && info && info->leadsNocaseIndex) {
            emitRange(name, op + 1, true);
        } else {
            // For name = 'Zoë' this emits "name LIKE ?", bound to the escaped text so that
            // wildcards in it match only themselves.
            emit(name + (equal ? " LIKE" : " NOT LIKE"));
            emitValue(op + 1, true);
        }
        return op + 2;
    }
    // An ASCII text comparison such as name = ? becomes "name = ? COLLATE NOCASE".
    emit(name + " " + m_tokens[op].text);
    emitValue(op + 1);
    emit("COLLATE NOCASE");
    return op + 2;
}

Translation Translator::run() {
    numberParameters();
    // Two tokens means one name plus End. A statement that is only a table name reads the whole
    // table.
    if (m_tokens.size() == 2 && isName(m_tokens[0])) {
        m_out.sql = "SELECT * FROM " + quoteName(m_tokens[0].text);
        return std::move(m_out);
    }
    collectTables();
    std::size_t i = 0;
    while (m_tokens[i].kind != TokenKind::End) {
        const Token& token = m_tokens[i];
        if (token.isSymbol("(")) {
            ++m_depth;
        } else if (token.isSymbol(")")) {
            --m_depth;
            // A ")" that leaves the depth where ORDER BY began ends the ORDER BY.
            m_inOrderBy = m_inOrderBy && m_depth >= m_orderDepth;
        } else if (token.isWord("ORDER") && at(i + 1).isWord("BY")) {
            m_inOrderBy = true;
            m_orderDepth = m_depth;
            emit(token.text + " " + at(i + 1).text);
            i += 2;
            continue;
        } else if (isAnyWord(token, {"UNION", "LIMIT"})) {
            m_inOrderBy = false;
        } else if (token.isWord("SET") || token.isWord("WHERE")) {
            // SET starts assignments, which are never rewritten, and WHERE ends them.
            m_inSet = token.isWord("SET");
        }
        if (std::size_t length = columnLength(i)) {
            i = column(i, length);
        } else if (isValue(i)) {
            emitValue(i);
            ++i;
        } else {
            emit(plain(token));
            ++i;
        }
    }
    return std::move(m_out);
}

} // namespace

char ValueShape::code() const {
    // Each of the 16 flag combinations gives its own letter from A to P. For example, text and
    // ascii only give 'A' + 1 + 2 = 'D'.
    return static_cast<char>('A' + (text ? 1 : 0) + (ascii ? 2 : 0) + (likeRange ? 4 : 0) + (equalRange ? 8 : 0));
}

ValueShape shapeOf(std::string_view text) {
    ValueShape shape;
    shape.text = true;
    shape.ascii = text::isAscii(text);
    // The ASCII prefix of the text as a pattern, and of the pattern that matches
    // it exactly (wildcards bracketed), end at the same character.
    std::size_t prefix = 0;
    bool raisable = false;
    // The prefix stops at the first wildcard or non-ASCII byte. "abc*" has prefix "abc" and "*abc"
    // has none.
    for (; prefix < text.size(); ++prefix) {
        char c = text[prefix];
        if (c == '*' || c == '?' || c == '#' || c == '[' || static_cast<unsigned char>(c) >= 0x80)
            break;
        // A prefix made only of 0x7F bytes has no upper bound to increment to, so it gives no
        // range.
        raisable = raisable || c != 0x7F;
    }
    shape.likeRange = shape.equalRange = prefix > 0 && raisable;
    return shape;
}

std::string boundText(const Binding& binding, std::string_view value) {
    std::string text = binding.escape ? escapeLike(value) : std::string(value);
    switch (binding.part) {
    case Binding::Part::Lower:
        return likeAsciiPrefix(text);
    case Binding::Part::Upper:
        // With no upper bound this binds an empty text. shapeOf only allows a range when a bound
        // exists.
        return prefixUpperBound(likeAsciiPrefix(text)).value_or(std::string{});
    case Binding::Part::Whole:
        break;
    }
    return text;
}

Translation translateJet(std::string_view jet, const std::vector<ValueShape>& shapes, sqlite3* db,
                         SchemaCache& schema) {
    return Translator(jet, shapes, db, schema).run();
}

} // namespace qelm::dao::detail
