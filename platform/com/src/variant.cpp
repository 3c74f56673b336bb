/*
 * Implements the automation value type. Variant holds one alternative of a std::variant, whose
 * index order type() maps to VarType, and converts between alternatives with automation rules:
 * True is -1, rounding is half-even, and range checks raise overflow. Arrays live behind
 * unique_ptr and are deep-copied. IDispatch pointers are reference counted: the object and copy
 * constructors AddRef, moves transfer the reference, and assignment and destruction Release.
 * VariantArray keeps a multidimensional array with per-dimension lower bounds in one flat vector,
 * first dimension varying fastest.
 */
#include <com/unknown.h>
#include <com/variant.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace qelm::com {

namespace {

[[noreturn]] void typeMismatch(VarType from, const char* to) {
    throw VariantError(13, std::string("Type mismatch: ") + Variant::typeName(from) + " does not convert to " + to);
}

[[noreturn]] void overflow(const char* to) {
    throw VariantError(6, std::string("Overflow converting to ") + to);
}

// Numeric text as the automation conversions read it: blanks around a
// decimal number, "." as the decimal separator.
bool parseNumber(const std::string& text, double& value) {
    // Only spaces and tabs are trimmed, and all-blank text fails. One leading '+' is skipped
    // because from_chars rejects it. The whole trimmed span must be consumed, so " 1.5 " gives 1.5
    // but "1.5x" and "1,5" fail.
    std::size_t begin = text.find_first_not_of(" \t");
    std::size_t end = text.find_last_not_of(" \t");
    if (begin == std::string::npos)
        return false;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    if (*first == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && ptr == last;
}

// Banker's rounding, as the automation conversions to whole numbers do.
double roundHalfEven(double value) {
    // nearbyint follows the current rounding mode, by default to nearest with ties to even: 2.5
    // gives 2, 3.5 gives 4.
    return std::nearbyint(value);
}

std::string formatDouble(double value) {
    // Whole values below 1e15 print with no decimals, so 3.0 gives "3". Others use 15 significant
    // digits, so 0.1 gives "0.1" and 1e20 gives "1e+20".
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        return buffer;
    }
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

} // namespace

// --- VariantArray ---------------------------------------------------------

VariantArray::VariantArray(std::vector<ArrayBound> bounds) : m_bounds(std::move(bounds)) {
    // An array with no dimensions has no elements. Otherwise the size is the product of the
    // counts, so counts 2 and 3 hold 6, and any zero count makes it empty.
    std::size_t total = m_bounds.empty() ? 0 : 1;
    for (const ArrayBound& bound : m_bounds)
        total *= bound.count;
    m_elements.resize(total);
}

VariantArray VariantArray::fromList(std::vector<Variant> elements, std::int32_t lower) {
    VariantArray array;
    array.m_bounds = {ArrayBound{lower, static_cast<std::uint32_t>(elements.size())}};
    array.m_elements = std::move(elements);
    return array;
}

std::int32_t VariantArray::lowerBound(std::size_t dimension) const {
    if (dimension >= m_bounds.size())
        throw VariantError(9, "Subscript out of range");
    return m_bounds[dimension].lower;
}

std::int32_t VariantArray::upperBound(std::size_t dimension) const {
    if (dimension >= m_bounds.size())
        throw VariantError(9, "Subscript out of range");
    // Example: lower 5 with count 3 gives 7; a count of 0 gives lower - 1.
    return m_bounds[dimension].lower + static_cast<std::int32_t>(m_bounds[dimension].count) - 1;
}

std::size_t VariantArray::offset(const std::vector<std::int32_t>& indexes) const {
    if (indexes.size() != m_bounds.size())
        throw VariantError(9, "Subscript out of range");
    std::size_t position = 0;
    std::size_t stride = 1;
    for (std::size_t d = 0; d < m_bounds.size(); ++d) {
        // Widened to 64 bits so the subtraction cannot overflow. With counts {2,3} and lower
        // bounds 0, index {1,2} lands at 1 + 2*2 = 5.
        std::int64_t relative = std::int64_t(indexes[d]) - m_bounds[d].lower;
        if (relative < 0 || relative >= std::int64_t(m_bounds[d].count))
            throw VariantError(9, "Subscript out of range");
        position += std::size_t(relative) * stride;
        stride *= m_bounds[d].count;
    }
    return position;
}

Variant& VariantArray::at(const std::vector<std::int32_t>& indexes) {
    return m_elements[offset(indexes)];
}

const Variant& VariantArray::at(const std::vector<std::int32_t>& indexes) const {
    return m_elements[offset(indexes)];
}

bool VariantArray::operator==(const VariantArray& other) const {
    // Equal only when every dimension has the same lower bound and count and the elements compare
    // equal in order.
    if (m_bounds.size() != other.m_bounds.size())
        return false;
    for (std::size_t d = 0; d < m_bounds.size(); ++d)
        if (m_bounds[d].lower != other.m_bounds[d].lower || m_bounds[d].count != other.m_bounds[d].count)
            return false;
    return m_elements == other.m_elements;
}

// --- Variant --------------------------------------------------------------

Variant::Variant(IDispatch* object) : m_value(object) {
    addRefObject();
}

// Arrays have value semantics: a copy owns its own elements.
Variant::Storage Variant::copyOf(const Storage& value) {
    return std::visit(
        [](const auto& held) -> Storage {
            using T = std::decay_t<decltype(held)>;
            // A new VariantArray is built from the held one. Every other alternative, including an
            // IDispatch pointer, is copied as is, and the copy constructor AddRefs the pointer.
            if constexpr (std::is_same_v<T, std::unique_ptr<VariantArray>>)
                return std::make_unique<VariantArray>(*held);
            else
                return held;
        },
        value);
}

Variant::Variant(const Variant& other) : m_value(copyOf(other.m_value)) {
    addRefObject();
}

Variant::Variant(Variant&& other) noexcept : m_value(std::move(other.m_value)) {
    // The source is reset to Empty so its destructor cannot Release the object now owned here.
    other.m_value = std::monostate{};
}

Variant& Variant::operator=(const Variant& other) {
    if (this != &other) {
        // Copying first means a throwing copy leaves this variant unchanged.
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this != &other) {
        // The held object is released before it is replaced, since the move takes over the other's
        // reference.
        releaseObject();
        m_value = std::move(other.m_value);
        other.m_value = std::monostate{};
    }
    return *this;
}

Variant::~Variant() {
    releaseObject();
}

void Variant::addRefObject() {
    if (auto* object = std::get_if<IDispatch*>(&m_value); object && *object)
        (*object)->AddRef();
}

void Variant::releaseObject() {
    if (auto* object = std::get_if<IDispatch*>(&m_value); object && *object) {
        // The slot is nulled before Release, so code reaching this variant during Release finds
        // nothing left to release.
        IDispatch* held = *object;
        *object = nullptr;
        held->Release();
    }
}

Variant Variant::null() {
    Variant v;
    v.m_value = NullTag{};
    return v;
}

Variant Variant::missing() {
    Variant v;
    v.m_value = MissingTag{};
    return v;
}

VarType Variant::type() const {
    // The case numbers follow the order of the alternatives in Storage; any later index is
    // reported as Missing.
    switch (m_value.index()) {
    case 0:
        return VarType::Empty;
    case 1:
        return VarType::Null;
    case 2:
        return VarType::Integer;
    case 3:
        return VarType::Long;
    case 4:
        return VarType::Double;
    case 5:
        return VarType::String;
    case 6:
        return VarType::Boolean;
    case 7:
        return VarType::Array;
    case 8:
        return VarType::Object;
    default:
        return VarType::Missing;
    }
}

bool Variant::isNumeric() const {
    VarType t = type();
    return t == VarType::Integer || t == VarType::Long || t == VarType::Double || t == VarType::Boolean;
}

const char* Variant::typeName(VarType type) {
    switch (type) {
    case VarType::Empty:
        return "Empty";
    case VarType::Null:
        return "Null";
    case VarType::Integer:
        return "Integer";
    case VarType::Long:
        return "Long";
    case VarType::Double:
        return "Double";
    case VarType::String:
        return "String";
    case VarType::Boolean:
        return "Boolean";
    case VarType::Array:
        return "Array";
    case VarType::Object:
        return "Object";
    case VarType::Missing:
        return "Missing";
    }
    return "?";
}

double Variant::toDouble() const {
    switch (type()) {
    case VarType::Empty:
        return 0;
    case VarType::Integer:
        return std::get<std::int16_t>(m_value);
    case VarType::Long:
        return std::get<std::int32_t>(m_value);
    case VarType::Double:
        return std::get<double>(m_value);
    case VarType::Boolean:
        return std::get<bool>(m_value) ? -1 : 0;
    case VarType::String: {
        double value = 0;
        if (!parseNumber(std::get<std::string>(m_value), value))
            typeMismatch(VarType::String, "Double");
        return value;
    }
    default:
        // Null, Array, Object and Missing have no numeric value.
        typeMismatch(type(), "Double");
    }
}

std::int32_t Variant::toLong() const {
    switch (type()) {
    case VarType::Integer:
        return std::get<std::int16_t>(m_value);
    case VarType::Long:
        return std::get<std::int32_t>(m_value);
    default: {
        double value = roundHalfEven(toDouble());
        if (!(value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()))
            overflow("Long");
        return static_cast<std::int32_t>(value);
    }
    }
}

std::int16_t Variant::toInteger() const {
    // A Long is range-checked directly: 70000 overflows and -32768 fits.
    double value = type() == VarType::Long ? std::get<std::int32_t>(m_value) : roundHalfEven(toDouble());
    if (!(value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max()))
        overflow("Integer");
    return static_cast<std::int16_t>(value);
}

bool Variant::toBool() const {
    if (type() == VarType::String) {
        const std::string& text = std::get<std::string>(m_value);
        std::string lower;
        // Only the words true and false, in any case, are read as text. Other strings must be
        // numeric, so "1" is true and "yes" is a type mismatch.
        for (char c : text)
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "true")
            return true;
        if (lower == "false")
            return false;
    }
    return toDouble() != 0;
}

std::string Variant::toString() const {
    switch (type()) {
    case VarType::Empty:
        return {};
    case VarType::String:
        return std::get<std::string>(m_value);
    case VarType::Integer:
        return std::to_string(std::get<std::int16_t>(m_value));
    case VarType::Long:
        return std::to_string(std::get<std::int32_t>(m_value));
    case VarType::Double:
        return formatDouble(std::get<double>(m_value));
    case VarType::Boolean:
        return std::get<bool>(m_value) ? "True" : "False";
    default:
        typeMismatch(type(), "String");
    }
}

VariantArray& Variant::array() {
    if (type() != VarType::Array)
        typeMismatch(type(), "Array");
    return *std::get<std::unique_ptr<VariantArray>>(m_value);
}

const VariantArray& Variant::array() const {
    if (type() != VarType::Array)
        typeMismatch(type(), "Array");
    return *std::get<std::unique_ptr<VariantArray>>(m_value);
}

IDispatch* Variant::object() const {
    if (type() != VarType::Object)
        typeMismatch(type(), "Object");
    return std::get<IDispatch*>(m_value);
}

bool Variant::operator==(const Variant& other) const {
    // Types are compared first, so Integer 1 and Long 1 are unequal.
    if (type() != other.type())
        return false;
    switch (type()) {
    case VarType::Array:
        return array() == other.array();
    case VarType::Object:
        // Objects compare by pointer identity, not by their properties.
        return object() == other.object();
    default:
        return m_value == other.m_value;
    }
}

} // namespace qelm::com
