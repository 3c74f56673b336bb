#pragma once

#include <com/comptr.h>
#include <com/module.h>
#include <com/unknown.h>

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace qelm::com {

// IUnknown for a class implementing one interface (and, through it,
// IDispatch and IUnknown): an atomic reference count, and the library's
// live-object count while the object exists. Derived classes are `final`;
// the last Release deletes the object as its own type, so no virtual
// destructor adds a slot to the interface.
template <class Derived, class Interface> class ComObject : public Interface {
public:
    HRESULT QueryInterface(const Guid& iid, void** object) override {
        if (!object)
            return hr::E_POINTER;
        *object = nullptr;
        bool known = iid == IID_IUnknown || iid == iidOf<Interface>();
        if constexpr (std::is_base_of_v<IDispatch, Interface>)
            known = known || iid == IID_IDispatch;
        if (!known)
            return hr::E_NOINTERFACE;
        *object = static_cast<Interface*>(this);
        AddRef();
        return hr::S_OK;
    }

    std::uint32_t AddRef() override { return m_references.fetch_add(1, std::memory_order_relaxed) + 1; }

    std::uint32_t Release() override {
        std::uint32_t left = m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete static_cast<Derived*>(this);
        return left;
    }

    // A new object with one reference, held by the returned pointer.
    template <class... Args> static ComPtr<Derived> create(Args&&... args) {
        return ComPtr<Derived>(new Derived(std::forward<Args>(args)...));
    }

protected:
    ComObject() { Module::objectCreated(); }
    ~ComObject() { Module::objectDestroyed(); }

public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

private:
    std::atomic<std::uint32_t> m_references{0};
};

} // namespace qelm::com
