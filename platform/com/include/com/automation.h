#pragma once

// Late-bound calls on any object: the name is looked up with
// GetIDsOfNames, then Invoke runs it.

#include <com/unknown.h>
#include <com/variant.h>

#include <string>
#include <vector>

namespace qelm::com {

// Calls the method `name` with `arguments` (first argument first); arguments
// the method takes by reference are updated. Returns the result. Throws
// ComError: DISP_E_UNKNOWNNAME for a name the object does not offer,
// DISP_E_BADPARAMCOUNT, DISP_E_TYPEMISMATCH, ..., and DISP_E_EXCEPTION with
// the error number (number()) when the method raised an error.
Variant callByName(IDispatch* object, const std::string& name, std::vector<Variant>& arguments);
Variant callByName(IDispatch* object, const std::string& name, std::vector<Variant>&& arguments = {});

// Reads a property ("hWnd"), with the same errors.
Variant getProperty(IDispatch* object, const std::string& name);

// The non-throwing form: flags DISPATCH_METHOD, DISPATCH_PROPERTYGET, ...
HRESULT invokeByName(IDispatch* object, const std::string& name, std::uint16_t flags, std::vector<Variant>& arguments,
                     Variant* result, std::string* error);

} // namespace qelm::com
