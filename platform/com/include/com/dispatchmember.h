#pragma once

#include <com/unknown.h>
#include <com/variant.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::com {

// The declared type of a parameter; arguments are converted to it with the
// automation rules before the method runs.
enum class ParamType : std::uint8_t { Integer, Long, Double, String, Boolean, Variant, Array, Object };
enum class Passing : std::uint8_t { ByValue, ByRef };
enum class MemberKind : std::uint8_t { Method, Property };

struct ParamSpec {
    std::string name;
    ParamType type = ParamType::Variant;
    Passing passing = Passing::ByRef;
    bool optional = false;
    // What an optional parameter gets when left out: Missing for a Variant,
    // otherwise this value converted (Missing here means 0, "" or False).
    Variant defaultValue = Variant::missing();
};

// A public member as late-bound callers see it.
struct MemberInfo {
    std::string name;
    MemberKind kind = MemberKind::Method;
    std::vector<ParamSpec> params;
};

const char* paramTypeName(ParamType type);

// Member names are compared without regard to letter case.
bool sameMemberName(std::string_view a, std::string_view b);

// The part of Invoke every class shares: checks the number of arguments,
// fills left-out optional ones, converts each to its parameter's type, runs
// `call` with the converted arguments (one per parameter), and then writes
// back into the caller's `arguments` only those the member takes by
// reference. A failure returns its HRESULT with a readable text in `error`;
// an error the member raised comes back as DISP_E_EXCEPTION, its number in
// `result` (see IDispatch::Invoke).
using MemberCall = std::function<Variant(std::vector<Variant>& converted)>;
HRESULT invokeMember(const MemberInfo& member, std::uint16_t flags, std::vector<Variant>& arguments, Variant* result,
                     std::string* error, const MemberCall& call);

// For typed bindings: turns a failed HRESULT returned by a method into the
// exception invokeMember reports, with the number and text the method kept.
[[noreturn]] void throwMethodFailure(HRESULT result);

} // namespace qelm::com
