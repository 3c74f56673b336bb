#pragma once

// How the C++ parameter types of an interface method map to late-bound
// arguments: the declared ParamType, by value or by reference, and how a
// converted Variant is loaded into the method's argument and stored back.

#include <com/dispatchmember.h>
#include <com/unknown.h>
#include <com/variant.h>

#include <cstdint>
#include <string>
#include <type_traits>

namespace qelm::com::detail {

template <class V, class = void> struct ValueTraits; // a type that is not listed here cannot be a parameter

template <> struct ValueTraits<std::int16_t> {
    static constexpr ParamType type = ParamType::Integer;
    static std::int16_t load(Variant& v) { return v.toInteger(); }
    static Variant store(std::int16_t v) { return v; }
};

template <> struct ValueTraits<std::int32_t> {
    static constexpr ParamType type = ParamType::Long;
    static std::int32_t load(Variant& v) { return v.toLong(); }
    static Variant store(std::int32_t v) { return v; }
};

template <> struct ValueTraits<double> {
    static constexpr ParamType type = ParamType::Double;
    static double load(Variant& v) { return v.toDouble(); }
    static Variant store(double v) { return v; }
};

template <> struct ValueTraits<VARIANT_BOOL> {
    static constexpr ParamType type = ParamType::Boolean;
    static VARIANT_BOOL load(Variant& v) { return toVariantBool(v.toBool()); }
    static Variant store(VARIANT_BOOL v) { return v; }
};

template <> struct ValueTraits<std::string> {
    static constexpr ParamType type = ParamType::String;
    static std::string load(Variant& v) { return v.toString(); }
    static Variant store(std::string& v) { return std::move(v); }
};

template <> struct ValueTraits<Variant> {
    static constexpr ParamType type = ParamType::Variant;
    static Variant load(Variant& v) { return std::move(v); }
    static Variant store(Variant& v) { return std::move(v); }
};

template <> struct ValueTraits<VariantArray> {
    static constexpr ParamType type = ParamType::Array;
    static VariantArray load(Variant& v) { return std::move(v.array()); }
    static Variant store(VariantArray& v) { return std::move(v); }
};

// Enumerations travel as Long.
template <class E> struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E> && !std::is_same_v<E, VARIANT_BOOL>>> {
    static constexpr ParamType type = ParamType::Long;
    static E load(Variant& v) { return static_cast<E>(v.toLong()); }
    static Variant store(E v) { return static_cast<std::int32_t>(v); }
};

// An interface pointer held with its own reference, for [in, out] and
// [out, retval] object parameters: the method releases what it replaces and
// adds a reference to what it stores, as COM's rules say.
struct OwnedDispatch {
    IDispatch* pointer = nullptr;
    OwnedDispatch() = default;
    explicit OwnedDispatch(IDispatch* p) : pointer(p) {
        if (pointer)
            pointer->AddRef();
    }
    OwnedDispatch(OwnedDispatch&& other) noexcept : pointer(other.pointer) { other.pointer = nullptr; }
    OwnedDispatch(const OwnedDispatch&) = delete;
    OwnedDispatch& operator=(const OwnedDispatch&) = delete;
    ~OwnedDispatch() {
        if (pointer)
            pointer->Release();
    }
};

// P as a method parameter: V (by value), const V& (by value), V* (by reference).
template <class P> struct ArgTraits {
    using V = std::remove_cvref_t<P>;
    static constexpr ParamType type = ValueTraits<V>::type;
    static constexpr Passing passing = Passing::ByValue;
    using Storage = V;
    static Storage load(Variant& v) { return ValueTraits<V>::load(v); }
    static P pass(Storage& s) {
        if constexpr (std::is_reference_v<P>)
            return s;
        else
            return std::move(s);
    }
    static Variant store(Storage& s) { return ValueTraits<V>::store(s); }
};

template <class V> struct ArgTraits<V*> {
    static constexpr ParamType type = ValueTraits<V>::type;
    static constexpr Passing passing = Passing::ByRef;
    using Storage = V;
    static Storage load(Variant& v) { return ValueTraits<V>::load(v); }
    static V* pass(Storage& s) { return &s; }
    static Variant store(Storage& s) { return ValueTraits<V>::store(s); }
};

template <> struct ArgTraits<IDispatch*> {
    static constexpr ParamType type = ParamType::Object;
    static constexpr Passing passing = Passing::ByValue;
    using Storage = IDispatch*; // borrowed: the converted argument holds the reference
    static Storage load(Variant& v) { return v.object(); }
    static IDispatch* pass(Storage& s) { return s; }
    static Variant store(Storage& s) { return s; }
};

template <> struct ArgTraits<IDispatch**> {
    static constexpr ParamType type = ParamType::Object;
    static constexpr Passing passing = Passing::ByRef;
    using Storage = OwnedDispatch;
    static Storage load(Variant& v) { return OwnedDispatch(v.object()); }
    static IDispatch** pass(Storage& s) { return &s.pointer; }
    static Variant store(Storage& s) { return s.pointer; }
};

} // namespace qelm::com::detail
