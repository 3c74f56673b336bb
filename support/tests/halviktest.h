#pragma once

// A fixture for the support class as its clients meet it: a registry of the
// test's own (QELM_ROOT in a fresh folder), halvik.so registered there, and
// one object of the class created through the component runtime.

#include <halvik/clsdbole.h>

#include <com/automation.h>
#include <com/comptr.h>
#include <com/runtime.h>
#include <com/server.h>

#include <testsupport/stderrcapture.h>
#include <testsupport/temproot.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halviktest {

namespace fs = std::filesystem;
using qelm::com::HRESULT;
using qelm::com::Variant;
using qelm::com::VariantArray;

inline const std::string kLibrary = QELM_HALVIK;

// Runs an entry point of a library the way the registration tool does.
inline HRESULT callEntry(const std::string& library, const char* entry) {
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return qelm::com::hr::E_FAIL;
    auto function = reinterpret_cast<qelm::com::DllRegisterServerFunction>(dlsym(handle, entry));
    HRESULT result = function ? function() : qelm::com::hr::E_FAIL;
    dlclose(handle);
    return result;
}

// The automation error a method raised, as its HRESULT carries it.
inline HRESULT raised(int number) {
    return qelm::com::errorNumberResult(number);
}

using qelm::testing::StderrCapture;
using qelm::testing::TempRoot;

class HalvikTest : public TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        ASSERT_EQ(callEntry(kLibrary, qelm::com::kDllRegisterServer), qelm::com::hr::S_OK);
        m_object = qelm::com::createObject<qelm::halvik::_clsdbole>(qelm::halvik::kProgId);
        ASSERT_TRUE(m_object);
    }
    void TearDown() override {
        m_object.reset();
        TempRoot::TearDown();
    }

    qelm::halvik::_clsdbole& cls() { return *m_object; }
    qelm::com::IDispatch* dispatch() { return m_object.get(); }

    // A late-bound call; by-reference arguments come back changed in `args`.
    Variant call(const std::string& name, std::vector<Variant>& args) {
        return qelm::com::callByName(dispatch(), name, args);
    }
    Variant call(const std::string& name, std::vector<Variant>&& args = {}) { return call(name, args); }

private:
    qelm::com::ComPtr<qelm::halvik::_clsdbole> m_object;
};

} // namespace halviktest
