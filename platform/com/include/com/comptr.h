#pragma once

#include <com/unknown.h>

#include <utility>

namespace qelm::com {

// Holds one reference on an interface pointer and releases it when done.
// Construction from a raw pointer adds a reference; attach() takes over one
// the caller already owns (a fresh out-parameter, for example).
template <class T> class ComPtr final {
public:
    ComPtr() = default;
    ComPtr(T* pointer) : m_pointer(pointer) { addRef(); }
    ComPtr(const ComPtr& other) : m_pointer(other.m_pointer) { addRef(); }
    ComPtr(ComPtr&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) {}
    ~ComPtr() { reset(); }

    ComPtr& operator=(const ComPtr& other) {
        ComPtr(other).swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        ComPtr(std::move(other)).swap(*this);
        return *this;
    }

    static ComPtr attach(T* owned) {
        ComPtr result;
        result.m_pointer = owned;
        return result;
    }
    T* detach() { return std::exchange(m_pointer, nullptr); }

    void reset() {
        if (T* held = std::exchange(m_pointer, nullptr))
            held->Release();
    }
    void swap(ComPtr& other) noexcept { std::swap(m_pointer, other.m_pointer); }

    T* get() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    T& operator*() const { return *m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

    // For out-parameters: releases what is held and hands out the slot.
    T** put() {
        reset();
        return &m_pointer;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    // QueryInterface for another interface; empty when not supported.
    template <class U> ComPtr<U> as() const {
        ComPtr<U> result;
        if (m_pointer)
            m_pointer->QueryInterface(iidOf<U>(), result.putVoid());
        return result;
    }

    bool operator==(const ComPtr& other) const { return m_pointer == other.m_pointer; }

private:
    void addRef() {
        if (m_pointer)
            m_pointer->AddRef();
    }

    T* m_pointer = nullptr;
};

} // namespace qelm::com
