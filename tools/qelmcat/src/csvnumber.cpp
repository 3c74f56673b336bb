/*
 * Reads numeric CSV cells written with either decimal convention. formOf sorts a cell into a Form
 * by its digits, points and commas. NumberColumn's constructor looks at every cell of a column
 * once to learn whether it shows decimal commas, decimal points or both. That evidence, together
 * with the separator, decides how an ambiguous cell such as "1.234" is read. real and whole then
 * rewrite the cell with a decimal point and parse it with std::from_chars.
 */
#include <qelmcat/csvnumber.h>

#include <charconv>
#include <cmath>

namespace qelm::qelmcat {

namespace {

enum class Form {
    Invalid,
    Plain,        // digits, maybe a sign and an exponent: no mark at all
    PointDecimal, // "45.20"
    CommaDecimal, // "45,20", "1.234,50"
    Thousands,    // "1.234.567": whole, points between thousands
    Ambiguous,    // "1.234": thousands or a decimal point
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool allDigits(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (!isDigit(c))
            return false;
    return true;
}

// Digits in groups as thousands are written: one to three not starting with 0, then groups of three after each point.
bool groupedDigits(std::string_view s, std::size_t& points) {
    // "1.234.567" passes with points 2, "12.34" fails on its two-digit group and "0.500" on its
    // leading 0; a string with no point passes when it is one to three digits.
    points = 0;
    std::size_t at = s.find('.');
    const std::string_view first = s.substr(0, at);
    if (!allDigits(first) || first.size() > 3 || first[0] == '0')
        return false;
    while (at != std::string_view::npos) {
        const std::size_t next = s.find('.', at + 1);
        const std::string_view group = s.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
        if (group.size() != 3 || !allDigits(group))
            return false;
        ++points;
        at = next;
    }
    return true;
}

// An exponent as "e" or "E", a sign and digits.
bool exponentPart(std::string_view s) {
    // No exponent at all is accepted, but "e" or "e+" alone is not, because allDigits rejects the
    // empty string.
    if (s.empty())
        return true;
    if (s[0] != 'e' && s[0] != 'E')
        return false;
    s.remove_prefix(1);
    if (!s.empty() && (s[0] == '+' || s[0] == '-'))
        s.remove_prefix(1);
    return allDigits(s);
}

std::string_view withoutSign(std::string_view cell) {
    // Only a leading minus is removed; any other first character stays part of the cell.
    return !cell.empty() && cell[0] == '-' ? cell.substr(1) : cell;
}

Form formOf(std::string_view cell) {
    const std::string_view s = withoutSign(cell);
    const std::size_t comma = s.find(',');
    // A comma makes the cell a comma decimal or nothing: "1.234,50" has grouped units "1.234" and
    // fraction "50", while ",5", "1," and "1,2,3" are Invalid because their units or fraction fail
    // allDigits.
    if (comma != std::string_view::npos) {
        const std::string_view units = s.substr(0, comma);
        std::string_view rest = s.substr(comma + 1);
        const std::size_t exponent = rest.find_first_of("eE");
        const std::string_view fraction = rest.substr(0, exponent);
        std::size_t points = 0;
        const bool unitsFit = allDigits(units) || groupedDigits(units, points);
        if (unitsFit && allDigits(fraction) && exponentPart(rest.substr(fraction.size())))
            return Form::CommaDecimal;
        return Form::Invalid;
    }
    std::size_t points = 0;
    // Grouped points are tested before the point-decimal reading: "1.234" is Ambiguous and
    // "1.234.567" is Thousands, while "0.234" and "1.23" fall through to PointDecimal.
    if (s.find('.') != std::string_view::npos && groupedDigits(s, points))
        return points >= 2 ? Form::Thousands : Form::Ambiguous;
    const std::size_t exponent = s.find_first_of("eE");
    const std::string_view mantissa = s.substr(0, exponent);
    if (!exponentPart(s.substr(mantissa.size())))
        return Form::Invalid;
    const std::size_t point = mantissa.find('.');
    if (point == std::string_view::npos)
        return allDigits(mantissa) ? Form::Plain : Form::Invalid;
    const std::string_view before = mantissa.substr(0, point), after = mantissa.substr(point + 1);
    // ".5" and "5." count as point decimals; "." alone does not.
    if ((before.empty() || allDigits(before)) && (after.empty() || allDigits(after)) &&
        !(before.empty() && after.empty()))
        return Form::PointDecimal;
    return Form::Invalid;
}

// The cell with its thousands points dropped and its decimal mark written as a point.
std::string normalised(std::string_view cell, Form form, bool pointIsThousands) {
    std::string text;
    for (char c : cell) {
        // E.g. "1.234,50" as CommaDecimal becomes "1234.50"; an Ambiguous "1.234" stays as it is
        // unless pointIsThousands is set, which gives "1234".
        if (c == '.' && (form == Form::CommaDecimal || form == Form::Thousands || pointIsThousands))
            continue;
        text += c == ',' ? '.' : c;
    }
    return text;
}

std::optional<double> toReal(const std::string& text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed and the value must be finite; a value beyond double's range
    // is refused through ec.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> toWhole(const std::string& text) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "1e5" is refused here because parsing stops at the "e"; values outside the 64-bit range set
    // ec.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

NumberColumn::NumberColumn(const std::vector<std::string_view>& cells, char separator) : m_separator(separator) {
    for (std::string_view cell : cells) {
        const Form form = formOf(cell);
        // Thousands counts as comma evidence, since points between thousands go with a decimal
        // comma. The flags only ever turn on, so one cell of each kind leaves both true.
        m_commaEvidence = m_commaEvidence || form == Form::CommaDecimal || form == Form::Thousands;
        m_pointEvidence = m_pointEvidence || form == Form::PointDecimal;
    }
}

bool NumberColumn::ambiguousAreThousands() const {
    // Evidence of one convention alone decides. With none or with both, a ';' separator (the
    // planilha form, which uses decimal commas) makes the points thousands.
    if (m_commaEvidence != m_pointEvidence)
        return m_commaEvidence;
    return m_separator == ';';
}

namespace {

// "inf" and "-inf", as export writes an infinite number (any case, "infinity" too).
std::optional<double> infiniteNumber(std::string_view cell) {
    // Only a leading '-' counts as the sign, so "+inf" is not infinite.
    const bool negative = withoutSign(cell).size() != cell.size();
    std::string word;
    for (char c : withoutSign(cell))
        word += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (word != "inf" && word != "infinity")
        return std::nullopt;
    return negative ? -HUGE_VAL : HUGE_VAL;
}

} // namespace

std::optional<double> NumberColumn::real(std::string_view cell) const {
    if (std::optional<double> infinite = infiniteNumber(cell))
        return infinite;
    const Form form = formOf(cell);
    // An Ambiguous cell in a column that shows both conventions has no reading, so nothing is
    // returned.
    if (form == Form::Invalid || (form == Form::Ambiguous && !ambiguity(cell).empty()))
        return std::nullopt;
    // E.g. "1.234" in a column with only decimal commas gives 1234; in one with only decimal
    // points it gives 1.234.
    return toReal(normalised(cell, form, form == Form::Ambiguous && ambiguousAreThousands()));
}

std::optional<std::int64_t> NumberColumn::whole(std::string_view cell) const {
    const Form form = formOf(cell);
    // Plain cells, negatives included, parse directly; decimal forms, even "5,0", give no whole
    // number.
    if (form == Form::Plain)
        return toWhole(std::string(cell));
    if (form == Form::Thousands || (form == Form::Ambiguous && ambiguity(cell).empty() && ambiguousAreThousands()))
        return toWhole(normalised(cell, form, true));
    return std::nullopt;
}

std::string NumberColumn::ambiguity(std::string_view cell) const {
    // Empty means the cell has one reading. Only an Ambiguous cell in a column with both flags set
    // gets a message, e.g. that "1.234" could be 1234 or 1.234.
    if (formOf(cell) != Form::Ambiguous || !(m_commaEvidence && m_pointEvidence))
        return {};
    const std::string s(cell);
    return "writes numbers both with decimal commas and with decimal points, so \"" + s + "\" could be " +
           normalised(cell, Form::Ambiguous, true) + " or " + s;
}

} // namespace qelm::qelmcat
