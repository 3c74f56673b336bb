/*
 * Runs a call on a member described by MemberInfo. invokeMember refuses pure property assignments
 * and checks the argument count against the required and optional parameters. It converts each
 * argument to its parameter's type or fills in a default, then runs the supplied callable. On
 * success it copies ByRef values back into the caller's arguments and stores the result. A throw
 * from the callable becomes DISP_E_EXCEPTION with the error number in the result, and each failure
 * also writes an explanatory text through failWithText.
 */
#include <com/comerror.h>
#include <com/dispatchmember.h>
#include <com/errorinfo.h>

#include <cctype>

namespace qelm::com {

namespace {

// Arguments are numbered from 1 for the reader; index must be below params.size().
std::string describeArgument(const MemberInfo& member, std::size_t index) {
    return "argument " + std::to_string(index + 1) + " (" + member.params[index].name + ") of " + member.name;
}

// The value as an error text shows it: text in quotes, numbers as they are.
std::string describeValue(const Variant& value) {
    switch (value.type()) {
    case VarType::String:
        return std::string(Variant::typeName(value.type())) + " \"" + value.toString() + "\"";
    case VarType::Integer:
    case VarType::Long:
    case VarType::Double:
    case VarType::Boolean:
        return std::string(Variant::typeName(value.type())) + " " + value.toString();
    default:
        return Variant::typeName(value.type());
    }
}

// A Variant parameter gets its default exactly as declared, Missing included, so the callee can
// tell the argument was left out. Any other type falls back to its zero value when no default was
// declared.
Variant defaultFor(const ParamSpec& param) {
    if (param.type == ParamType::Variant)
        return param.defaultValue;
    if (!param.defaultValue.isMissing())
        return param.defaultValue;
    switch (param.type) {
    case ParamType::Integer:
        return std::int16_t(0);
    case ParamType::Long:
        return std::int32_t(0);
    case ParamType::Double:
        return 0.0;
    case ParamType::String:
        return std::string();
    case ParamType::Boolean:
        return false;
    case ParamType::Array:
        return VariantArray();
    case ParamType::Object:
        return static_cast<IDispatch*>(nullptr);
    case ParamType::Variant:
        break;
    }
    return {};
}

// Throws VariantError 13 (or 6) when the value does not convert.
Variant coerce(const Variant& value, ParamType type) {
    switch (type) {
    case ParamType::Integer:
        return value.toInteger();
    case ParamType::Long:
        return value.toLong();
    case ParamType::Double:
        return value.toDouble();
    case ParamType::String:
        return value.toString();
    case ParamType::Boolean:
        return value.toBool();
    case ParamType::Variant:
        return value;
    // Arrays and objects are only checked, never converted; any other kind, Empty included, is a
    // type mismatch.
    case ParamType::Array:
        if (value.type() != VarType::Array)
            throw VariantError(13, "Type mismatch");
        return value;
    case ParamType::Object:
        if (value.type() != VarType::Object)
            throw VariantError(13, "Type mismatch");
        return value;
    }
    return value;
}

HRESULT checkCount(const MemberInfo& member, std::size_t given, std::string* error) {
    // required ends up as one past the last non-optional parameter, so an optional parameter
    // before a required one is effectively required. With params (optional, required, optional)
    // required is 2, and 2 or 3 arguments pass.
    std::size_t required = 0;
    for (std::size_t i = 0; i < member.params.size(); ++i)
        if (!member.params[i].optional)
            required = i + 1;
    if (given >= required && given <= member.params.size())
        return hr::S_OK;
    std::string takes = std::to_string(member.params.size());
    // A range is shown only when some trailing parameters are optional, e.g. "Foo takes 1 to 3, 4
    // given".
    if (required != member.params.size())
        takes = std::to_string(required) + " to " + takes;
    return failWithText(hr::DISP_E_BADPARAMCOUNT,
                        "Wrong number of arguments: " + member.name + " takes " + takes + ", " + std::to_string(given) +
                            " given",
                        error);
}

HRESULT convertArguments(const MemberInfo& member, const std::vector<Variant>& arguments,
                         std::vector<Variant>& converted, std::string* error) {
    // One slot per parameter, so the callable always sees the full parameter list even when fewer
    // arguments were passed.
    converted.resize(member.params.size());
    for (std::size_t i = 0; i < member.params.size(); ++i) {
        const ParamSpec& param = member.params[i];
        // An argument left off the end and one passed as Missing are handled alike.
        if (i >= arguments.size() || arguments[i].isMissing()) {
            if (!param.optional)
                return failWithText(hr::DISP_E_PARAMNOTOPTIONAL,
                                    "Argument not optional: " + describeArgument(member, i), error);
            converted[i] = defaultFor(param);
            continue;
        }
        try {
            converted[i] = coerce(arguments[i], param.type);
        } catch (const VariantError& conversion) {
            // Only conversion error 6 is reported as overflow; every other conversion failure is a
            // type mismatch.
            bool overflow = conversion.number() == 6;
            return failWithText(overflow ? hr::DISP_E_OVERFLOW : hr::DISP_E_TYPEMISMATCH,
                                std::string(overflow ? "Overflow: " : "Type mismatch: ") + describeArgument(member, i) +
                                    " is " + describeValue(arguments[i]) + ", which does not " +
                                    (overflow ? "fit in" : "convert to") + " " + paramTypeName(param.type),
                                error);
        }
    }
    return hr::S_OK;
}

void writeBack(const MemberInfo& member, std::vector<Variant>& converted, std::vector<Variant>& arguments) {
    // Only positions the caller actually passed are written back, and a Missing argument stays
    // Missing rather than receiving the filled-in default.
    for (std::size_t i = 0; i < arguments.size() && i < member.params.size(); ++i)
        if (member.params[i].passing == Passing::ByRef && !arguments[i].isMissing())
            arguments[i] = std::move(converted[i]);
}

HRESULT reportRaised(const ErrorInfo& info, Variant* result, std::string* error) {
    // The error number travels in the result beside DISP_E_EXCEPTION, which is where callOrThrow
    // looks for it. With number 0 the result is left untouched.
    if (result && info.number != 0)
        *result = std::int32_t(info.number);
    std::string text = info.text.empty() ? comErrorText(info.result) : info.text;
    // Number 9 with text "Subscript out of range" becomes "Error 9: Subscript out of range".
    if (info.number != 0)
        text = "Error " + std::to_string(info.number) + ": " + text;
    return failWithText(hr::DISP_E_EXCEPTION, std::move(text), error);
}

} // namespace

const char* paramTypeName(ParamType type) {
    switch (type) {
    case ParamType::Integer:
        return "Integer";
    case ParamType::Long:
        return "Long";
    case ParamType::Double:
        return "Double";
    case ParamType::String:
        return "String";
    case ParamType::Boolean:
        return "Boolean";
    case ParamType::Variant:
        return "Variant";
    case ParamType::Array:
        return "Array";
    case ParamType::Object:
        return "Object";
    }
    return "?";
}

// Names of different lengths never match; otherwise the names are compared byte by byte after
// tolower, so "Value" matches "VALUE".
bool sameMemberName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

HRESULT invokeMember(const MemberInfo& member, std::uint16_t flags, std::vector<Variant>& arguments, Variant* result,
                     std::string* error, const MemberCall& call) {
    // An assignment without the get or method bit is refused, so these members can only be read or
    // called.
    if ((flags & DISPATCH_PROPERTYPUT) && !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
        return failWithText(hr::DISP_E_MEMBERNOTFOUND, "Member not found: " + member.name + " cannot be assigned",
                            error);
    if (HRESULT counted = checkCount(member, arguments.size(), error); failed(counted))
        return counted;
    std::vector<Variant> converted;
    if (HRESULT ready = convertArguments(member, arguments, converted, error); failed(ready))
        return ready;

    // Clearing first means a later takeErrorInfo sees only what this callee set.
    takeErrorInfo(); // nothing stale from an earlier call
    try {
        Variant value = call(converted);
        // Write-back happens only after the callable returns normally, so a throwing callee leaves
        // the caller's ByRef arguments as they were.
        writeBack(member, converted, arguments);
        if (result)
            *result = std::move(value);
        return hr::S_OK;
    } catch (...) {
        // Must run inside the handler: errorInfoOfCurrentException rethrows the active exception
        // to classify it.
        return reportRaised(errorInfoOfCurrentException(), result, error);
    }
}

void throwMethodFailure(HRESULT result) {
    // Error information kept by the callee wins over the bare HRESULT, and taking it also clears
    // it.
    if (std::optional<ErrorInfo> kept = takeErrorInfo())
        throw ComError(kept->result, kept->text, kept->number);
    throw ComError(result, comErrorText(result), errorNumberOf(result));
}

} // namespace qelm::com
