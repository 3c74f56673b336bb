#pragma once

#include <com/comobject.h>
#include <com/dispatchtable.h>

#include <exception>

namespace qelm::com {

// A class callable by name: IDispatch answered from the class's table,
//     static const DispatchTable<Derived>& dispatchTable();
// Interface is IDispatch itself or a dual interface derived from it, whose
// methods follow in slot order from slot 7.
template <class Derived, class Interface = IDispatch> class DispatchObject : public ComObject<Derived, Interface> {
public:
    HRESULT GetTypeInfoCount(std::uint32_t* count) override {
        if (!count)
            return hr::E_POINTER;
        *count = 0;
        return hr::S_OK;
    }

    HRESULT GetTypeInfo(std::uint32_t, void** typeInfo) override {
        if (typeInfo)
            *typeInfo = nullptr;
        return hr::E_NOTIMPL;
    }

    // A table that fails to build (a declaration that does not fit its
    // method) is reported, never thrown across the interface.
    HRESULT GetIDsOfNames(const std::string& name, std::int32_t* dispatchId) override {
        try {
            return Derived::dispatchTable().idOfName(name, dispatchId);
        } catch (...) {
            return hr::E_UNEXPECTED;
        }
    }

    HRESULT Invoke(std::int32_t dispatchId, std::uint16_t flags, std::vector<Variant>& arguments, Variant* result,
                   std::string* error) override {
        try {
            return Derived::dispatchTable().invoke(static_cast<Derived&>(*this), dispatchId, flags, arguments, result,
                                                   error);
        } catch (const std::exception& failure) {
            if (error)
                *error = failure.what();
            return hr::E_UNEXPECTED;
        }
    }

protected:
    DispatchObject() = default;
    ~DispatchObject() = default;
};

} // namespace qelm::com
