#pragma once

// The late-bound face of a class: its public members by name, each with its
// parameters and the code that runs it. A class lists its interface methods
// once; parameter types and passing come from the C++ signature:
//
//     const DispatchTable<Calc>& Calc::dispatchTable() {
//         static const DispatchTable<Calc> table{
//             method("AddSuffix", &Calc::AddSuffix, {"cText"}),            // HRESULT(std::string*)
//             method("Sum", &Calc::Sum, {"nA", "nB"}),                    // last pointer = the result
//             method("Greet", &Calc::Greet, {optional("cName")}),
//             property("hWnd", &Window::get_hWnd),
//             method("Raw", {{"db", ParamType::Object, Passing::ByRef}},  // hand-written conversion
//                    [](Calc& self, std::vector<Variant>& args) { return Variant(); }),
//         };
//         return table;
//     }
//
// Signature types: std::int16_t (Integer), std::int32_t and enumerations
// (Long), double, VARIANT_BOOL (Boolean), std::string (String), Variant,
// VariantArray (Array) and IDispatch* (Object); a pointer to one of them is a
// by-reference parameter, a value or const reference a by-value one. With one
// name fewer than the method has parameters, the last one is the result.
// Members not listed (private ones) cannot be called by name.

#include <com/argtraits.h>
#include <com/dispatchmember.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace qelm::com {

// A parameter's name in a typed declaration, optional with a default or not.
struct ParamName {
    ParamName(const char* text) : name(text) {}
    std::string name;
    bool optional = false;
    Variant defaultValue = Variant::missing();
};

inline ParamName optional(const char* name, Variant defaultValue = Variant::missing()) {
    ParamName result(name);
    result.optional = true;
    result.defaultValue = std::move(defaultValue);
    return result;
}

namespace detail {

template <class F> struct MemberFunction;
template <class C, class... P> struct MemberFunction<HRESULT (C::*)(P...)> {
    using Class = C;
    using Params = std::tuple<P...>;
};
template <class C, class... P> struct MemberFunction<HRESULT (C::*)(P...) const> {
    using Class = const C;
    using Params = std::tuple<P...>;
};

template <class F> struct BoundMethod {
    std::string name;
    MemberKind kind;
    F function;
    std::vector<ParamName> names;
};

template <class F> struct RawMethod {
    std::string name;
    MemberKind kind;
    std::vector<ParamSpec> params;
    F function;
};

template <class... P>
MemberInfo describe(const std::string& name, MemberKind kind, const std::vector<ParamName>& names) {
    constexpr std::size_t arity = sizeof...(P);
    constexpr ParamType types[] = {ArgTraits<P>::type..., ParamType::Variant};
    constexpr Passing passings[] = {ArgTraits<P>::passing..., Passing::ByValue};
    constexpr bool pointers[] = {(ArgTraits<P>::passing == Passing::ByRef)..., false};
    bool hasResult = names.size() + 1 == arity && pointers[arity > 0 ? arity - 1 : 0];
    if (names.size() != arity && !hasResult)
        throw std::logic_error("dispatch table: " + name + " lists " + std::to_string(names.size()) +
                               " parameter names for a method of " + std::to_string(arity) + " parameters");
    MemberInfo info{name, kind, {}};
    for (std::size_t i = 0; i < names.size(); ++i)
        info.params.push_back({names[i].name, types[i], passings[i], names[i].optional, names[i].defaultValue});
    return info;
}

template <class P> typename ArgTraits<P>::Storage initialStorage(std::vector<Variant>& converted, std::size_t index) {
    if (index < converted.size())
        return ArgTraits<P>::load(converted[index]);
    return typename ArgTraits<P>::Storage{}; // the result slot
}

// Runs a typed method with the converted arguments, stores by-reference ones
// back into `converted` and returns the result parameter's value.
template <class Self, class F, class... P, std::size_t... I>
Variant callTyped(Self& self, F function, std::vector<Variant>& converted, std::index_sequence<I...>) {
    std::tuple<typename ArgTraits<P>::Storage...> storage{initialStorage<P>(converted, I)...};
    HRESULT outcome = (self.*function)(ArgTraits<P>::pass(std::get<I>(storage))...);
    if (failed(outcome))
        throwMethodFailure(outcome);
    Variant result;
    auto collect = [&](auto& held, std::size_t index, auto traits) {
        using Traits = decltype(traits);
        if (index < converted.size()) {
            if (Traits::passing == Passing::ByRef)
                converted[index] = Traits::store(held);
        } else {
            result = Traits::store(held);
        }
    };
    (collect(std::get<I>(storage), I, ArgTraits<P>{}), ...);
    static_cast<void>(collect); // a method without parameters
    return result;
}

template <class Self, class F, class... P>
Variant callTypedTuple(Self& self, F function, std::vector<Variant>& converted, std::tuple<P...>*) {
    return callTyped<Self, F, P...>(self, function, converted, std::index_sequence_for<P...>{});
}

template <class... P>
MemberInfo describeTuple(const std::string& name, MemberKind kind, const std::vector<ParamName>& names,
                         std::tuple<P...>*) {
    return describe<P...>(name, kind, names);
}

} // namespace detail

// One public member of class T.
template <class T> struct Member {
    using Call = std::function<Variant(T& self, std::vector<Variant>& converted)>;

    template <class F> Member(detail::BoundMethod<F> bound) {
        using Traits = detail::MemberFunction<F>;
        using Params = typename Traits::Params;
        static_assert(std::is_base_of_v<std::remove_const_t<typename Traits::Class>, T>,
                      "the method belongs to another class");
        info = detail::describeTuple(bound.name, bound.kind, bound.names, static_cast<Params*>(nullptr));
        F function = bound.function;
        call = [function](T& self, std::vector<Variant>& converted) {
            auto& target = static_cast<typename Traits::Class&>(self);
            return detail::callTypedTuple(target, function, converted, static_cast<Params*>(nullptr));
        };
    }

    template <class F> Member(detail::RawMethod<F> raw) : info{raw.name, raw.kind, raw.params} {
        F function = raw.function;
        call = [function](T& self, std::vector<Variant>& converted) -> Variant {
            if constexpr (std::is_void_v<std::invoke_result_t<F, T&, std::vector<Variant>&>>) {
                function(self, converted);
                return {};
            } else {
                return Variant(function(self, converted));
            }
        };
    }

    MemberInfo info;
    Call call;
};

// A typed method: see the top of this file.
template <class F>
detail::BoundMethod<F> method(std::string name, F function, std::initializer_list<ParamName> names = {}) {
    return {std::move(name), MemberKind::Method, function, names};
}

// A read-only property: a getter with the result as its one parameter.
template <class F> detail::BoundMethod<F> property(std::string name, F getter) {
    return {std::move(name), MemberKind::Property, getter, {}};
}

// A method with hand-written conversion: `function(T&, std::vector<Variant>&)`
// gets the arguments already converted to the declared types, one per
// parameter (Missing for a left-out optional Variant); it writes by-reference
// ones in place and returns the result (or nothing).
template <class F> detail::RawMethod<F> method(std::string name, std::vector<ParamSpec> params, F function) {
    return {std::move(name), MemberKind::Method, std::move(params), std::move(function)};
}

// The members of class T in dispatch-identifier order (1, 2, ...).
template <class T> class DispatchTable final {
public:
    DispatchTable(std::initializer_list<Member<T>> members) : m_members(members) {}

    HRESULT idOfName(const std::string& name, std::int32_t* dispatchId) const {
        for (std::size_t i = 0; i < m_members.size(); ++i) {
            if (sameMemberName(m_members[i].info.name, name)) {
                if (dispatchId)
                    *dispatchId = static_cast<std::int32_t>(i + 1);
                return hr::S_OK;
            }
        }
        if (dispatchId)
            *dispatchId = -1;
        return hr::DISP_E_UNKNOWNNAME;
    }

    HRESULT invoke(T& self, std::int32_t dispatchId, std::uint16_t flags, std::vector<Variant>& arguments,
                   Variant* result, std::string* error) const {
        if (dispatchId < 1 || static_cast<std::size_t>(dispatchId) > m_members.size()) {
            if (error)
                *error = "Member not found: no member with dispatch identifier " + std::to_string(dispatchId);
            return hr::DISP_E_MEMBERNOTFOUND;
        }
        const Member<T>& member = m_members[static_cast<std::size_t>(dispatchId - 1)];
        return invokeMember(member.info, flags, arguments, result, error,
                            [&](std::vector<Variant>& converted) { return member.call(self, converted); });
    }

    const std::vector<Member<T>>& members() const { return m_members; }

private:
    std::vector<Member<T>> m_members;
};

} // namespace qelm::com
