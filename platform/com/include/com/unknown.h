#pragma once

#include <com/guid.h>
#include <com/variant.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace qelm::com {

using HRESULT = std::int32_t;

// The result codes callers tell apart.
namespace hr {
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = static_cast<HRESULT>(0x8002000F);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000A);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);
constexpr HRESULT REGDB_E_READREGDB = static_cast<HRESULT>(0x80040150);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201);
constexpr HRESULT SELFREG_E_TYPELIB = static_cast<HRESULT>(0x80040200);
} // namespace hr

inline bool succeeded(HRESULT result) {
    return result >= 0;
}
inline bool failed(HRESULT result) {
    return result < 0;
}

// An automation error number (6 overflow, 13 type mismatch, 53 file not
// found, ...) raised by a method travels as this HRESULT (facility "control").
constexpr HRESULT errorNumberResult(int number) {
    return static_cast<HRESULT>(0x800A0000u | (static_cast<std::uint32_t>(number) & 0xFFFFu));
}
// The error number inside such an HRESULT, or 0 for any other result.
constexpr int errorNumberOf(HRESULT result) {
    return (static_cast<std::uint32_t>(result) & 0xFFFF0000u) == 0x800A0000u ? static_cast<int>(result & 0xFFFF) : 0;
}

// How Invoke is asked to act on a member.
enum DispatchFlags : std::uint16_t {
    DISPATCH_METHOD = 1,
    DISPATCH_PROPERTYGET = 2,
    DISPATCH_PROPERTYPUT = 4,
};

// The identities of the standard interfaces.
inline constexpr Guid IID_IUnknown = Guid::parse("{00000000-0000-0000-C000-000000000046}").value();
inline constexpr Guid IID_IDispatch = Guid::parse("{00020400-0000-0000-C000-000000000046}").value();
inline constexpr Guid IID_IClassFactory = Guid::parse("{00000001-0000-0000-C000-000000000046}").value();

// Interfaces are abstract classes whose virtual functions stand in slot
// order; they have no virtual destructor, so the slots are exactly these.
class IUnknown {
public:
    virtual HRESULT QueryInterface(const Guid& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

// Late-bound calls. Arguments are in the caller's order (first argument
// first); a method writes back into the arguments it takes by reference.
// Invoke's `error` receives a readable text when the call fails. When the
// method itself raised an error (DISP_E_EXCEPTION), the text is
// "Error N: text" for an error number N, and `result` holds N as a Long.
class IDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
    virtual HRESULT GetTypeInfo(std::uint32_t index, void** typeInfo) = 0;
    virtual HRESULT GetIDsOfNames(const std::string& name, std::int32_t* dispatchId) = 0;
    virtual HRESULT Invoke(std::int32_t dispatchId, std::uint16_t flags, std::vector<Variant>& arguments,
                           Variant* result, std::string* error) = 0;

protected:
    ~IDispatch() = default;
};

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// The identity of an interface: the standard ones above, or the interface's
// own `static constexpr Guid iid` member.
template <class Interface> constexpr const Guid& iidOf() {
    if constexpr (std::is_same_v<Interface, IUnknown>)
        return IID_IUnknown;
    else if constexpr (std::is_same_v<Interface, IDispatch>)
        return IID_IDispatch;
    else if constexpr (std::is_same_v<Interface, IClassFactory>)
        return IID_IClassFactory;
    else
        return Interface::iid;
}

} // namespace qelm::com
