#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace qelm::com {

class IDispatch;
class Variant;

// The automation Boolean at an interface: true is -1 (all bits set), false 0.
enum VARIANT_BOOL : std::int16_t { VARIANT_FALSE = 0, VARIANT_TRUE = -1 };
constexpr VARIANT_BOOL toVariantBool(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// What a Variant holds. Missing is an optional argument the caller left out.
enum class VarType : std::uint8_t { Empty, Null, Integer, Long, Double, String, Boolean, Array, Object, Missing };

// A failed conversion or array access, carrying the automation error number
// (13 type mismatch, 6 overflow, 9 subscript out of range).
class VariantError : public std::runtime_error {
public:
    VariantError(int number, const std::string& text) : std::runtime_error(text), m_number(number) {}
    int number() const { return m_number; }

private:
    int m_number;
};

// One dimension of an array: its lower bound and its number of elements.
struct ArrayBound {
    std::int32_t lower = 0;
    std::uint32_t count = 0;
};

// An array of Variants with any number of dimensions and any lower bounds.
// Elements are stored with the first index varying fastest.
class VariantArray {
public:
    VariantArray() = default;
    explicit VariantArray(std::vector<ArrayBound> bounds);
    // A one-dimensional array of the given elements, the first at `lower`.
    static VariantArray fromList(std::vector<Variant> elements, std::int32_t lower = 0);

    std::size_t dimensions() const { return m_bounds.size(); }
    std::int32_t lowerBound(std::size_t dimension) const;
    std::int32_t upperBound(std::size_t dimension) const;
    std::size_t size() const { return m_elements.size(); }

    // Throws VariantError 9 for a wrong number of indexes or an index out of bounds.
    Variant& at(const std::vector<std::int32_t>& indexes);
    const Variant& at(const std::vector<std::int32_t>& indexes) const;

    std::vector<Variant>& elements() { return m_elements; }
    const std::vector<Variant>& elements() const { return m_elements; }

    bool operator==(const VariantArray& other) const;

private:
    std::size_t offset(const std::vector<std::int32_t>& indexes) const;

    std::vector<ArrayBound> m_bounds;
    std::vector<Variant> m_elements;
};

// The automation Variant: text is UTF-8, Boolean true converts to -1.
class Variant {
public:
    Variant() = default;
    Variant(std::int16_t value) : m_value(value) {}
    Variant(std::int32_t value) : m_value(value) {}
    Variant(double value) : m_value(value) {}
    Variant(bool value) : m_value(value) {}
    Variant(VARIANT_BOOL value) : m_value(value != VARIANT_FALSE) {}
    Variant(std::string value) : m_value(std::move(value)) {}
    Variant(const char* value) : m_value(std::string(value)) {}
    Variant(VariantArray value) : m_value(std::make_unique<VariantArray>(std::move(value))) {}
    // Holds a reference on the object for as long as the Variant lives.
    Variant(IDispatch* object);
    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    static Variant null();
    static Variant missing();

    VarType type() const;
    bool isEmpty() const { return type() == VarType::Empty; }
    bool isNull() const { return type() == VarType::Null; }
    bool isMissing() const { return type() == VarType::Missing; }
    bool isNumeric() const;

    // Conversions follow the automation rules: numbers from numeric text,
    // Boolean true is -1, Empty is 0 or the empty text; Null, arrays and
    // objects do not convert (VariantError 13); out of range is error 6.
    std::int16_t toInteger() const;
    std::int32_t toLong() const;
    double toDouble() const;
    bool toBool() const;
    std::string toString() const;

    VariantArray& array();
    const VariantArray& array() const;
    IDispatch* object() const;

    bool operator==(const Variant& other) const;

    // The name of a kind, for error texts: "Integer", "String", ...
    static const char* typeName(VarType type);

private:
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    struct MissingTag {
        bool operator==(const MissingTag&) const = default;
    };
    // Arrays are owned outright (no shared control block): a Variant made
    // inside a component library may outlive the library once it is unloaded.
    using Storage = std::variant<std::monostate, NullTag, std::int16_t, std::int32_t, double, std::string, bool,
                                 std::unique_ptr<VariantArray>, IDispatch*, MissingTag>;

    static Storage copyOf(const Storage& value);

    void releaseObject();
    void addRefObject();

    Storage m_value;
};

} // namespace qelm::com
