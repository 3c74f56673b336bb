#pragma once

#include <com/comobject.h>

namespace qelm::com {

// Makes objects of class T (default-constructible, derived from ComObject).
// A factory counts as a live object of its library, and LockServer keeps the
// library loaded without any object.
template <class T> class ClassFactory final : public ComObject<ClassFactory<T>, IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) override {
        if (!object)
            return hr::E_POINTER;
        *object = nullptr;
        if (outer)
            return hr::CLASS_E_NOAGGREGATION;
        T* created = nullptr;
        try {
            created = new T();
        } catch (...) {
            return hr::E_OUTOFMEMORY;
        }
        created->AddRef();
        HRESULT result = created->QueryInterface(iid, object);
        created->Release();
        return result;
    }

    HRESULT LockServer(bool lock) override {
        if (lock)
            Module::lock();
        else
            Module::unlock();
        return hr::S_OK;
    }

    // The factory as asked for by DllGetClassObject.
    static HRESULT get(const Guid& iid, void** object) {
        ComPtr<ClassFactory> factory = ClassFactory::create();
        return factory->QueryInterface(iid, object);
    }
};

} // namespace qelm::com
