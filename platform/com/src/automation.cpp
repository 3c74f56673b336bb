/*
 * Calls automation members by name. invokeByName resolves the name to a dispatch id with
 * GetIDsOfNames, then calls Invoke, and reports failure as an HRESULT plus an optional text.
 * callByName and getProperty go through callOrThrow, which turns a failed HRESULT into a thrown
 * ComError.
 */
#include <com/automation.h>
#include <com/comerror.h>

namespace qelm::com {

namespace {

Variant callOrThrow(IDispatch* object, const std::string& name, std::uint16_t flags, std::vector<Variant>& arguments) {
    Variant result;
    std::string error;
    HRESULT outcome = invokeByName(object, name, flags, arguments, &result, &error);
    if (failed(outcome)) {
        // Under DISP_E_EXCEPTION a numeric result holds the raised error number, as reportRaised
        // stores it there; any other failure carries number 0.
        int number = outcome == hr::DISP_E_EXCEPTION && result.isNumeric() ? result.toLong() : 0;
        throw ComError(outcome, error.empty() ? comErrorText(outcome) : error, number);
    }
    return result;
}

} // namespace

HRESULT invokeByName(IDispatch* object, const std::string& name, std::uint16_t flags, std::vector<Variant>& arguments,
                     Variant* result, std::string* error) {
    if (!object) {
        if (error)
            *error = "Object variable not set: calling " + name + " on Nothing";
        return hr::E_POINTER;
    }
    std::int32_t dispatchId = -1;
    if (HRESULT found = object->GetIDsOfNames(name, &dispatchId); failed(found)) {
        if (error)
            *error = comErrorText(found) + ": the object has no public member \"" + name + "\"";
        return found;
    }
    return object->Invoke(dispatchId, flags, arguments, result, error);
}

Variant callByName(IDispatch* object, const std::string& name, std::vector<Variant>& arguments) {
    return callOrThrow(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, arguments);
}

Variant callByName(IDispatch* object, const std::string& name, std::vector<Variant>&& arguments) {
    return callOrThrow(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, arguments);
}

Variant getProperty(IDispatch* object, const std::string& name) {
    // A property read passes no arguments. The empty vector is a named object because callOrThrow
    // takes the arguments by non-const reference.
    std::vector<Variant> none;
    return callOrThrow(object, name, DISPATCH_PROPERTYGET, none);
}

} // namespace qelm::com
