// The class as a component: its registration, the slot order of `_clsdbole`
// (called through the object's own table of functions), the names late-bound
// callers reach, and creation after unregistering.

#include "halviktest.h"

#include <com/comerror.h>
#include <com/dispatchmember.h>
#include <registry/registry.h>
#include <testsupport/classesroot.h>

#include <cstring>
#include <set>

using namespace halviktest;
using qelm::halvik::_clsdbole;
namespace reg = qelm::registry;

namespace {

// The slot of a virtual member function (Itanium C++ ABI: a pointer to a
// virtual member holds 1 + the slot's byte offset in the table).
template <class F> std::size_t slotOf(F member) {
    // A pointer to member is two words here, the encoded slot followed by a this adjustment, so
    // copying the first word is enough.
    static_assert(sizeof(F) == 2 * sizeof(std::uintptr_t));
    std::uintptr_t raw = 0;
    std::memcpy(&raw, &member, sizeof raw);
    // The stored value is 1 plus the byte offset into the table. On a 64-bit build Invoke holds
    // 49, and (49 - 1) / 8 gives slot 6.
    return (raw - 1) / sizeof(void*);
}

using qelm::testing::classesRootValue;

// The methods in the order of their slots, from slot 7.
const char* const kMethods[] = {
    "AddItemArray",       "CreateMDBFile",       "CreateTable",
    "VerTableExist",      "VerIndexTableExist",  "VerFieldTable",
    "ConvIntFieldToText", "FieldTypeMysqlToMDB", "FileExist",
    "EraseFile",          "ShowErrorMessage",    "AddDirSep",
    "StripDirSep",        "GetWindowsDir",       "GetWindowsSysDir",
    "StripTerminator",    "StripFileName",       "StripPathFile",
    "FormOnTop",          "LoadSplash",          "unLoadSplash",
    "SplashRefresh",      "SplashMessage",       "Inkey",
    "ReadRegistry",       "WriteRegistry",       "ReadRegistryGetSubkey",
    "ReadRegistryGetAll", "DeleteSubkey",        "DeleteValue",
};

class HalvikInterfaceTest : public HalvikTest {
protected:
    // The function in slot `slot` of the object's table.
    template <class F> F slot(std::size_t index) {
        // The object's first word points at its table of functions. The entry is cast to a free
        // function taking the object as its first parameter, standing in for the implicit this.
        void** table = *reinterpret_cast<void***>(&cls());
        return reinterpret_cast<F>(table[index]);
    }
};

TEST_F(HalvikInterfaceTest, RegistrationIdentities) {
    // The identities are compared against literal text, so any change to them fails here instead
    // of going unnoticed.
    const std::string clsid = qelm::halvik::CLSID_clsdbole.toString();
    const std::string libid = qelm::halvik::LIBID_halvik.toString();
    EXPECT_EQ(clsid, "{856ABDA1-85A9-4D8E-B248-5A107FEE3E38}");
    EXPECT_EQ(libid, "{A02B6ADA-9485-430D-81A6-FF31A7FCEE9F}");
    EXPECT_EQ(_clsdbole::iid.toString(), "{0B75207E-8C30-450C-998D-1D31F182F254}");
    // InprocServer32 must hold the library's absolute, lexically normalized path.
    const std::string path = fs::absolute(kLibrary).lexically_normal().string();
    const std::pair<std::string, std::string> values[] = {
        {"CLSID\\" + clsid + "\\InprocServer32", path},
        {"halvik.clsdbole\\CLSID", clsid},
        {"CLSID\\" + clsid + "\\ProgID", "halvik.clsdbole"},
        {"Interface\\" + _clsdbole::iid.toString(), "_clsdbole"},
        {"TypeLib\\" + libid + "\\34.0", "Module Connection DB export QELM (v1.0 rc4)"},
    };
    for (const auto& [key, value] : values)
        EXPECT_EQ(classesRootValue(key), value) << key;
    // The threading model is a named value under the same key, read by passing its name as the
    // second argument.
    EXPECT_EQ(classesRootValue("CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
}

TEST_F(HalvikInterfaceTest, MethodsStandInTheirSlots) {
    // Invoke sits in slot 6, so the class's own methods start at slot 7. That is why index i of
    // kMethods is expected in slot i + 7.
    EXPECT_EQ(slotOf(&_clsdbole::Invoke), 6u);
    const std::size_t slots[] = {
        slotOf(&_clsdbole::AddItemArray),
        slotOf(&_clsdbole::CreateMDBFile),
        slotOf(&_clsdbole::CreateTable),
        slotOf(&_clsdbole::VerTableExist),
        slotOf(&_clsdbole::VerIndexTableExist),
        slotOf(&_clsdbole::VerFieldTable),
        slotOf(&_clsdbole::ConvIntFieldToText),
        slotOf(&_clsdbole::FieldTypeMysqlToMDB),
        slotOf(&_clsdbole::FileExist),
        slotOf(&_clsdbole::EraseFile),
        slotOf(&_clsdbole::ShowErrorMessage),
        slotOf(&_clsdbole::AddDirSep),
        slotOf(&_clsdbole::StripDirSep),
        slotOf(&_clsdbole::GetWindowsDir),
        slotOf(&_clsdbole::GetWindowsSysDir),
        slotOf(&_clsdbole::StripTerminator),
        slotOf(&_clsdbole::StripFileName),
        slotOf(&_clsdbole::StripPathFile),
        slotOf(&_clsdbole::FormOnTop),
        slotOf(&_clsdbole::LoadSplash),
        slotOf(&_clsdbole::unLoadSplash),
        slotOf(&_clsdbole::SplashRefresh),
        slotOf(&_clsdbole::SplashMessage),
        slotOf(&_clsdbole::Inkey),
        slotOf(&_clsdbole::ReadRegistry),
        slotOf(&_clsdbole::WriteRegistry),
        slotOf(&_clsdbole::ReadRegistryGetSubkey),
        slotOf(&_clsdbole::ReadRegistryGetAll),
        slotOf(&_clsdbole::DeleteSubkey),
        slotOf(&_clsdbole::DeleteValue),
    };
    for (std::size_t i = 0; i < std::size(slots); ++i)
        EXPECT_EQ(slots[i], i + 7) << kMethods[i];
}

TEST_F(HalvikInterfaceTest, CallsThroughTheSlotsOfTheLibrarysObject) {
    using Text = std::string;
    // Slot 13, ConvIntFieldToText.
    std::int16_t type = 12;
    Text text;
    // Slot 13 is index 6 of kMethods plus 7. Each call in this test expects a zero HRESULT.
    EXPECT_EQ((slot<HRESULT (*)(_clsdbole*, std::int16_t*, Text*)>(13)(&cls(), &type, &text)), 0);
    EXPECT_EQ(text, "dbMemo");
    // Slot 14, FieldTypeMysqlToMDB.
    std::int16_t converted = 0;
    type = 254;
    // Type 254 is expected to become 10. converted starts at 0, so only a real write can pass.
    EXPECT_EQ((slot<HRESULT (*)(_clsdbole*, std::int16_t*, std::int16_t*)>(14)(&cls(), &type, &converted)), 0);
    EXPECT_EQ(converted, 10);
    // Slot 18, AddDirSep, and slot 19, StripDirSep, change the caller's text.
    Text path = "/tmp";
    // Calling both in turn is a round trip: the separator is added and then taken off again, so
    // path ends as it started.
    EXPECT_EQ((slot<HRESULT (*)(_clsdbole*, Text*, Text*)>(18)(&cls(), &path, &text)), 0);
    EXPECT_EQ(path, "/tmp/");
    EXPECT_EQ((slot<HRESULT (*)(_clsdbole*, Text*, Text*)>(19)(&cls(), &path, &text)), 0);
    EXPECT_EQ(path, "/tmp");
    // Slot 21, GetWindowsSysDir; slot 22, StripTerminator by value.
    EXPECT_EQ((slot<HRESULT (*)(_clsdbole*, Text*)>(21)(&cls(), &text)), 0);
    // The system folder is expected below the test's temporary root, not at a fixed location.
    EXPECT_EQ(text, root().string() + "/system/");
    // The explicit length of 4 keeps the NUL inside the string, so the by-value argument really
    // carries a terminator to cut at.
    EXPECT_EQ((slot<HRESULT (*)(_clsdbole*, Text, Text*)>(22)(&cls(), Text("ab\0c", 4), &text)), 0);
    EXPECT_EQ(text, "ab");
    // Slot 23, StripFileName; slot 24, StripPathFile.
    path = "/dir/page.html";
    EXPECT_EQ((slot<HRESULT (*)(_clsdbole*, Text*, Text*)>(23)(&cls(), &path, &text)), 0);
    EXPECT_EQ(text, "/dir/");
    EXPECT_EQ((slot<HRESULT (*)(_clsdbole*, Text*, Text*)>(24)(&cls(), &path, &text)), 0);
    EXPECT_EQ(text, "page.html");
    // Slot 30, Inkey.
    double wait = 0, took = -1;
    std::int16_t events = 0;
    // took starts at -1, so a non-negative value shows that Inkey wrote it even with a zero wait.
    EXPECT_EQ((slot<HRESULT (*)(_clsdbole*, double*, std::int16_t*, double*)>(30)(&cls(), &wait, &events, &took)), 0);
    EXPECT_GE(took, 0.0);
    // Slots 32 and 31, WriteRegistry and ReadRegistry; slot 36, DeleteValue.
    EXPECT_EQ((slot<HRESULT (*)(_clsdbole*, std::int32_t, Text, Text, qelm::halvik::InTypes, Variant)>(32)(
                  &cls(), qelm::halvik::ValLocalMachine, "Software\\Slots", "v", qelm::halvik::ValString, "x")),
              0);
    // The value written through slot 32 is read back through slot 31. Slot 36 then deletes it, and
    // the read that follows gets the empty text.
    EXPECT_EQ((slot<HRESULT (*)(_clsdbole*, std::int32_t, Text, Text, Text*)>(31)(&cls(), qelm::halvik::ValLocalMachine,
                                                                                  "Software\\Slots", "v", &text)),
              0);
    EXPECT_EQ(text, "x");
    EXPECT_EQ((slot<HRESULT (*)(_clsdbole*, std::int32_t, Text, Text, Text*)>(36)(&cls(), qelm::halvik::ValLocalMachine,
                                                                                  "Software\\Slots", "v", &text)),
              0);
    EXPECT_EQ((slot<HRESULT (*)(_clsdbole*, std::int32_t, Text, Text, Text*)>(31)(&cls(), qelm::halvik::ValLocalMachine,
                                                                                  "Software\\Slots", "v", &text)),
              0);
    EXPECT_EQ(text, "");
}

TEST_F(HalvikInterfaceTest, EveryMethodByNameAndNoPrivateMember) {
    // Collecting the identifiers in a set shows they are distinct, because a duplicate would leave
    // the set smaller than kMethods.
    std::set<std::int32_t> ids;
    for (const char* name : kMethods) {
        std::int32_t id = -1;
        EXPECT_EQ(dispatch()->GetIDsOfNames(name, &id), qelm::com::hr::S_OK) << name;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), std::size(kMethods)) << "one identifier each";
    std::int32_t id = 0;
    // A lowercase spelling must resolve as well.
    EXPECT_EQ(dispatch()->GetIDsOfNames("getwindowssysdir", &id), qelm::com::hr::S_OK) << "names ignore case";
    // Both names must stay unknown to name lookup, and a late-bound call to either must throw a
    // ComError carrying DISP_E_UNKNOWNNAME rather than run.
    for (const char* hidden : {"GetErrorMessage", "SplashShow"}) {
        EXPECT_EQ(dispatch()->GetIDsOfNames(hidden, &id), qelm::com::hr::DISP_E_UNKNOWNNAME) << hidden;
        try {
            call(hidden, {std::int32_t(53)});
            ADD_FAILURE() << hidden << " was reachable";
        } catch (const qelm::com::ComError& error) {
            EXPECT_EQ(error.result(), qelm::com::hr::DISP_E_UNKNOWNNAME);
        }
    }
}

TEST_F(HalvikInterfaceTest, UnregisteringMakesCreationFailCleanly) {
    // Only the registration is removed here; the object the fixture already holds is not used
    // again in this test.
    ASSERT_EQ(callEntry(kLibrary, qelm::com::kDllUnregisterServer), qelm::com::hr::S_OK);
    EXPECT_EQ(classesRootValue("halvik.clsdbole\\CLSID"), "<missing>");
    try {
        // Creation by ProgID fails at the name lookup, so the error is CO_E_CLASSSTRING and its
        // message must name the ProgID.
        qelm::com::createObject(qelm::halvik::kProgId);
        ADD_FAILURE() << "created after unregistering";
    } catch (const qelm::com::ComError& error) {
        EXPECT_EQ(error.result(), qelm::com::hr::CO_E_CLASSSTRING);
        EXPECT_NE(std::string(error.what()).find("halvik.clsdbole"), std::string::npos) << error.what();
    }
    qelm::com::ComPtr<qelm::com::IUnknown> object;
    // Creation by CLSID gets past the name and fails at the class lookup with REGDB_E_CLASSNOTREG,
    // leaving the out pointer empty.
    EXPECT_EQ(qelm::com::CoCreateInstance(qelm::halvik::CLSID_clsdbole, qelm::com::IID_IUnknown, object.putVoid()),
              qelm::com::hr::REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(object);
}

TEST_F(HalvikInterfaceTest, TheLibraryMayUnloadOnlyWithoutObjects) {
    // RTLD_NOLOAD returns a handle only if the library is already loaded, and it adds a reference
    // that the dlclose below gives back.
    void* library = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << "loaded by the runtime";
    auto canUnload = reinterpret_cast<qelm::com::DllCanUnloadNowFunction>(dlsym(library, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), qelm::com::hr::S_FALSE) << "the fixture's object is alive";
    // Releasing the fixture's object by hand lets DllCanUnloadNow be asked again. The SetUp at the
    // end rebuilds the fixture, so the framework's own TearDown still has an object and a root to
    // release.
    HalvikTest::TearDown(); // releases it
    EXPECT_EQ(canUnload(), qelm::com::hr::S_OK);
    dlclose(library);
    HalvikTest::SetUp();
}

} // namespace
