// The runtime against the test component, in one process: registration,
// creation by ProgID, calls through the slots and by name, the creation
// errors, and unloading.

#include "brokenlibrary.h"
#include "calc.h"
#include "variantprint.h"
#include <testsupport/classesroot.h>
#include <testsupport/temproot.h>

#include <com/automation.h>
#include <com/comerror.h>
#include <com/dispatchobject.h>
#include <com/libraryfile.h>
#include <com/runtime.h>
#include <com/server.h>
#include <registry/registry.h>

#include <dlfcn.h>

#include <cstring>
#include <fstream>

using qelm::testing::TempRoot;

using namespace qelm::com;
using qelmtest::_calc;
namespace reg = qelm::registry;

namespace {

// The path of the component library under test, taken from the QELM_TEST_COMPONENT macro; SetUp
// registers this file and the creation tests load it.
const std::string kComponent = QELM_TEST_COMPONENT;
// The class's key under HKEY_CLASSES_ROOT, built from toString's braced upper-case form, which is
// the form the registration checks below compare against.
const std::string kClsidKey = "CLSID\\" + qelmtest::kCalcClsid.toString();

using qelm::testing::classesRootValue;

// Opens the key only to test that it is there and closes the handle at once; any failure to open
// counts as absent, not only a missing key.
bool keyExists(const std::string& path) {
    reg::HKEY key = 0;
    if (reg::RegOpenKeyA(reg::HKEY_CLASSES_ROOT, path.c_str(), &key) != reg::ERROR_SUCCESS)
        return false;
    reg::RegCloseKey(key);
    return true;
}

// Creates the key if needed and sets its unnamed default value; the size passed counts the
// terminating zero, so "abc" is stored as 4 bytes. An ASSERT here returns only from this helper.
void setDefault(const std::string& path, const std::string& value) {
    reg::HKEY key = 0;
    ASSERT_EQ(reg::RegCreateKeyA(reg::HKEY_CLASSES_ROOT, path.c_str(), &key), reg::ERROR_SUCCESS);
    reg::RegSetValueExA(key, "", 0, reg::REG_SZ, reinterpret_cast<const reg::BYTE*>(value.c_str()),
                        static_cast<reg::DWORD>(value.size() + 1));
    reg::RegCloseKey(key);
}

// Runs an entry point of a library the way the registration tool does.
HRESULT callEntry(const std::string& library, const char* entry) {
    // RTLD_NOW resolves every symbol while loading, so a library with unresolved references fails
    // here rather than in the middle of the entry point.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return hr::E_FAIL;
    auto function = reinterpret_cast<DllRegisterServerFunction>(dlsym(handle, entry));
    // A library that cannot be opened, a missing entry point and an entry point that itself
    // returns E_FAIL all give the same result.
    HRESULT result = function ? function() : hr::E_FAIL;
    // This drops only the reference taken here; if the runtime also holds the library, it stays
    // mapped.
    dlclose(handle);
    return result;
}

// Whether the library is mapped into the process at all.
bool isMapped(const std::string& library) {
    // RTLD_NOLOAD returns a handle only for a library that is already loaded and never loads it,
    // but the handle still counts as a reference, hence the dlclose.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// The slot of a virtual member function (Itanium C++ ABI: a pointer to a
// virtual member holds 1 + the slot's byte offset in the table).
template <class F> std::size_t slotOf(F member) {
    // The memcpy below reads only the first word, so the check stops it from running on a
    // member-pointer layout other than two words.
    static_assert(sizeof(F) == 2 * sizeof(std::uintptr_t));
    std::uintptr_t raw = 0;
    std::memcpy(&raw, &member, sizeof raw);
    // Example: with 8-byte pointers, slot 7 sits at byte 56, the member pointer holds 57, and (57
    // - 1) / 8 = 7. The second word, the this adjustment, is not read.
    return (raw - 1) / sizeof(void*);
}

// A dispatch-only object made in this process, with a single hWnd property in its table, so the
// library can be shown reading a caller's object by name.
class Window final : public DispatchObject<Window> {
public:
    static const DispatchTable<Window>& dispatchTable() {
        static const DispatchTable<Window> table{property("hWnd", &Window::get_hWnd)};
        return table;
    }
    HRESULT get_hWnd(std::int32_t* result) {
        *result = 777;
        return hr::S_OK;
    }
};

class ComRuntimeTest : public TempRoot {
protected:
    void SetUp() override {
        // The base must run first so that QELM_ROOT already points at the fresh folder and the
        // registration lands in the temporary registry.
        TempRoot::SetUp();
        // Every test starts with the component registered, the way the registration tool would do
        // it; a failed registration stops the test before its body.
        ASSERT_EQ(callEntry(kComponent, kDllRegisterServer), hr::S_OK);
    }
};

TEST_F(ComRuntimeTest, RegistrationWritesTheStandardKeysAndRemovesThem) {
    const std::string clsid = qelmtest::kCalcClsid.toString();
    const std::string libid = qelmtest::kCalcLibid.toString();
    const std::string iidKey = "Interface\\" + _calc::iid.toString();
    const std::string versionKey = "TypeLib\\" + libid + "\\1.0";
    // The registered path is absolute and normalised, so a relative QELM_TEST_COMPONENT still
    // matches what InprocServer32 and the type library entries hold.
    const std::string path = std::filesystem::absolute(kComponent).lexically_normal().string();
    struct Expected {
        std::string key;
        const char* name;
        std::string value;
    };
    // Each row is a key, a value name (empty for the default value) and the expected text; HELPDIR
    // is the folder that holds the library.
    const Expected expected[] = {
        {kClsidKey, "", "calc"},
        {kClsidKey + "\\InprocServer32", "", path},
        {kClsidKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {kClsidKey + "\\ProgID", "", "qelmtest.calc"},
        {kClsidKey + "\\TypeLib", "", libid},
        {"qelmtest.calc", "", "calc"},
        {"qelmtest.calc\\CLSID", "", clsid},
        {iidKey, "", "_calc"},
        {iidKey + "\\TypeLib", "", libid},
        {iidKey + "\\TypeLib", "Version", "1.0"},
        {versionKey, "", "Qelm test components"},
        {versionKey + "\\0\\linux", "", path},
        {versionKey + "\\FLAGS", "", "0"},
        {versionKey + "\\HELPDIR", "", std::filesystem::path(path).parent_path().string()},
    };
    for (const Expected& entry : expected)
        EXPECT_EQ(classesRootValue(entry.key, entry.name), entry.value) << entry.key << " " << entry.name;
    // Programmable carries no value to compare, so only its existence is checked.
    EXPECT_TRUE(keyExists(kClsidKey + "\\Programmable"));

    // Another version of the type library stays when this one goes.
    setDefault("TypeLib\\" + libid + "\\2.0", "a later version");
    ASSERT_EQ(callEntry(kComponent, kDllUnregisterServer), hr::S_OK);
    for (const std::string& key : {kClsidKey, std::string("qelmtest.calc"), iidKey, versionKey})
        EXPECT_FALSE(keyExists(key)) << key;
    // Unregistering removes only the 1.0 version key, not the whole TypeLib entry for the libid.
    EXPECT_TRUE(keyExists("TypeLib\\" + libid + "\\2.0"));
    EXPECT_EQ(callEntry(kComponent, kDllUnregisterServer), hr::S_OK) << "unregistering twice is no failure";
}

TEST_F(ComRuntimeTest, CreatesByProgIdAndCallsThroughTheSlots) {
    Guid clsid;
    ASSERT_EQ(CLSIDFromProgID("QELMTEST.CALC", &clsid), hr::S_OK) << "ProgIDs are keys: any case";
    EXPECT_EQ(clsid, qelmtest::kCalcClsid);

    ComPtr<_calc> calc = createObject<_calc>(qelmtest::kCalcProgId);
    ASSERT_TRUE(calc);
    std::string text = "abc";
    EXPECT_EQ(calc->AddSuffix(&text), hr::S_OK);
    EXPECT_EQ(text, "abc!");
    std::int32_t sum = 0;
    EXPECT_EQ(calc->Sum(40, 2, &sum), hr::S_OK);
    EXPECT_EQ(sum, 42);
    VARIANT_BOOL negated = VARIANT_FALSE;
    EXPECT_EQ(calc->Negate(VARIANT_FALSE, &negated), hr::S_OK);
    EXPECT_EQ(negated, VARIANT_TRUE);
    EXPECT_EQ(static_cast<std::int16_t>(negated), -1) << "automation True is all bits set";
    std::int16_t value = 20000;
    // 20000 * 2 = 40000 exceeds the 16-bit maximum of 32767, so Twice fails with the result
    // errorNumberResult builds from error number 6.
    EXPECT_EQ(calc->Twice(&value), errorNumberResult(6)) << "Overflow, as error 6";
    Variant list;
    EXPECT_EQ(calc->FillList(&list, 2), hr::S_OK);
    // The expected array has to match both the items and FillList's lower bound of 1.
    EXPECT_EQ(list, Variant(VariantArray::fromList({"item1", "item2"}, 1)));

    // The first method of the interface stands in slot 7, after IUnknown and IDispatch.
    EXPECT_EQ(slotOf(&_calc::QueryInterface), 0u);
    // Invoke, the last IDispatch method, sits at 6, so Describe, the twelfth method of the
    // interface, lands at 7 + 11 = 18.
    EXPECT_EQ(slotOf(&_calc::Invoke), 6u);
    EXPECT_EQ(slotOf(&_calc::AddSuffix), 7u);
    EXPECT_EQ(slotOf(&_calc::Describe), 18u);
    // Calling slot 7 of the object's table directly reaches AddSuffix.
    using AddSuffixSlot = HRESULT (*)(_calc*, std::string*);
    // The first word of the object is its virtual table pointer; this reads that table as an array
    // of function pointers.
    void** table = *reinterpret_cast<void***>(calc.get());
    text = "x";
    // The object goes in as the first argument, which is where this ABI passes this to a member
    // function.
    EXPECT_EQ(reinterpret_cast<AddSuffixSlot>(table[7])(calc.get(), &text), hr::S_OK);
    EXPECT_EQ(text, "x!");

    // The same object answers for IDispatch and IUnknown.
    EXPECT_TRUE(calc.as<IDispatch>());
    EXPECT_TRUE(calc.as<IUnknown>());
    // IClassFactory belongs to the class's factory, not to the objects it makes.
    EXPECT_FALSE(calc.as<IClassFactory>());
}

TEST_F(ComRuntimeTest, CallsByNameAcrossTheLibrary) {
    ComPtr<IDispatch> calc = createObject(qelmtest::kCalcProgId);
    std::vector<Variant> args = {"text"};
    // Names match without regard to case. A method with no return value gives an empty Variant,
    // and the by-reference argument comes back changed in args.
    EXPECT_EQ(callByName(calc.get(), "addsuffix", args), Variant());
    EXPECT_EQ(args[0], Variant("text!"));

    args = {"kept  "};
    EXPECT_EQ(callByName(calc.get(), "Echo", args), Variant("kept  "));
    EXPECT_EQ(args[0], Variant("kept  ")) << "by value: the callee's change stays inside";

    EXPECT_EQ(callByName(calc.get(), "Greet"), Variant("Hello, world"));
    // Greet's parameter is marked optional in the table, so with no arguments the method gets a
    // missing Variant and falls back to "world".
    EXPECT_EQ(callByName(calc.get(), "Greet", {"Ana"}), Variant("Hello, Ana"));

    Variant matrix = callByName(calc.get(), "Matrix");
    ASSERT_EQ(matrix.type(), VarType::Array);
    // Matrix spans rows 1..2 in dimension 0 and columns 0..2 in dimension 1, so the upper bound of
    // dimension 1 is 2 and element {2, 1} holds "2,1".
    EXPECT_EQ(matrix.array().lowerBound(0), 1);
    EXPECT_EQ(matrix.array().upperBound(1), 2);
    EXPECT_EQ(matrix.array().at({2, 1}), Variant("2,1"));

    // An object of this process passed into the library, which reads its property.
    ComPtr<Window> window = Window::create();
    // The window goes in as an IDispatch pointer; the library reads hWnd by name through Window's
    // own table and returns 777.
    EXPECT_EQ(callByName(calc.get(), "WindowHandle", {static_cast<IDispatch*>(window.get())}), Variant(777));

    try {
        // Raise throws inside the library. The error comes back as a failure result, and
        // callByName rethrows it as ComError with the number and the text.
        callByName(calc.get(), "Raise", {53, "no such file"});
        FAIL() << "Raise returned";
    } catch (const ComError& error) {
        EXPECT_EQ(error.number(), 53);
        EXPECT_STREQ(error.what(), "Error 53: no such file");
    }
    try {
        callByName(calc.get(), "Secret");
        FAIL() << "a private member was reached";
    } catch (const ComError& error) {
        // Secret is not in Calc's dispatch table, so the name lookup fails instead of reaching the
        // member.
        EXPECT_EQ(error.result(), hr::DISP_E_UNKNOWNNAME);
    }
    try {
        callByName(calc.get(), "Sum", {1, "abc"});
        FAIL() << "text was taken for a Long";
    } catch (const ComError& error) {
        // "abc" cannot be converted to a Long, so the second argument fails with a type mismatch.
        EXPECT_EQ(error.result(), hr::DISP_E_TYPEMISMATCH);
    }
}

TEST_F(ComRuntimeTest, CreationErrorsCanBeToldApart) {
    void* object = nullptr;
    std::string error;
    // An unknown ProgID gives CO_E_CLASSSTRING, and the error text names the ProgID that was
    // looked up.
    EXPECT_EQ(createInstance("qelmtest.nothing", IID_IDispatch, &object, &error), hr::CO_E_CLASSSTRING);
    EXPECT_NE(error.find("qelmtest.nothing"), std::string::npos) << error;

    // A ProgID is one key name: it cannot reach into other keys.
    setDefault("vendor\\qelmtest.calc\\CLSID", qelmtest::kCalcClsid.toString());
    // The nested key holds a valid CLSID, yet the name is still refused. A null output pointer
    // serves for a check that only wants the result.
    EXPECT_EQ(CLSIDFromProgID("vendor\\qelmtest.calc", nullptr), hr::CO_E_CLASSSTRING);

    const Guid unknown = Guid::parse("{11F609D2-46BA-4571-A6C9-7BFE65E63361}").value();
    // A well-formed CLSID with no registry entry gives REGDB_E_CLASSNOTREG, a different code from
    // an unknown ProgID.
    EXPECT_EQ(CoCreateInstance(unknown, IID_IDispatch, &object), hr::REGDB_E_CLASSNOTREG);
    EXPECT_EQ(comErrorText(hr::REGDB_E_CLASSNOTREG), "Class not registered");

    // The class exists, but its objects do not implement IClassFactory. The call fails with
    // E_NOINTERFACE, the output stays null, and the text names the requested interface.
    EXPECT_EQ(createInstance(qelmtest::kCalcClsid, IID_IClassFactory, &object, &error), hr::E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_NE(error.find(IID_IClassFactory.toString()), std::string::npos) << error;

    // The class moves to a library that is not there.
    const std::string missing = (root() / "gone" / "qelmtestcomp.so").string();
    // A path that does not exist gives CO_E_DLLNOTFOUND, unlike a file that exists but cannot be
    // loaded.
    setDefault(kClsidKey + "\\InprocServer32", missing);
    EXPECT_EQ(createInstance(qelmtest::kCalcProgId, IID_IDispatch, &object, &error), hr::CO_E_DLLNOTFOUND);
    EXPECT_NE(error.find(missing), std::string::npos) << error;

    // A file that is no library: the loader's reason is in the text.
    const std::string notALibrary = (root() / "text.so").string();
    // The file exists but holds text, so loading fails with CO_E_ERRORINDLL rather than
    // CO_E_DLLNOTFOUND.
    std::ofstream(notALibrary) << "not a library\n";
    setDefault(kClsidKey + "\\InprocServer32", notALibrary);
    EXPECT_EQ(createInstance(qelmtest::kCalcClsid, IID_IDispatch, &object, &error), hr::CO_E_ERRORINDLL);
    EXPECT_NE(error.find("could not be loaded"), std::string::npos) << error;

    // A library without DllGetClassObject.
    setDefault(kClsidKey + "\\InprocServer32", "libm.so.6");
    // A system library that loads but lacks the entry point also gives CO_E_ERRORINDLL; only the
    // text tells these cases apart.
    EXPECT_EQ(createInstance(qelmtest::kCalcClsid, IID_IDispatch, &object, &error), hr::CO_E_ERRORINDLL);
    EXPECT_NE(error.find("DllGetClassObject"), std::string::npos) << error;

    // Unregistered, the class is gone.
    setDefault(kClsidKey + "\\InprocServer32", kComponent);
    ASSERT_EQ(callEntry(kComponent, kDllUnregisterServer), hr::S_OK);
    // After unregistering, the ProgID and the CLSID each fail exactly as for a class that was
    // never registered.
    EXPECT_EQ(CoCreateInstance(qelmtest::kCalcProgId, IID_IDispatch, &object), hr::CO_E_CLASSSTRING);
    EXPECT_EQ(CoCreateInstance(qelmtest::kCalcClsid, IID_IDispatch, &object), hr::REGDB_E_CLASSNOTREG);
}

// Each damaged copy must be named in libraryFileProblem's text and refused by createInstance
// without ever being mapped.
TEST_F(ComRuntimeTest, ALibraryFileTheLoaderCannotMapIsRefusedBeforeLoading) {
    const std::filesystem::path intact = root() / "intact.so";
    qelmtest::copyOf(kComponent, intact);
    // An empty problem string means the file passed the check.
    EXPECT_EQ(libraryFileProblem(intact.string()), "") << "a whole library passes";

    int n = 0;
    for (const qelmtest::LibraryDamage& damage : qelmtest::libraryDamages()) {
        const std::filesystem::path broken = root() / ("broken" + std::to_string(n++) + ".so");
        // make writes a damaged copy of the component. says is the phrase the check must report,
        // and what labels the damage in failure messages.
        damage.make(kComponent, broken);
        const std::string problem = libraryFileProblem(broken.string());
        EXPECT_NE(problem.find(damage.says), std::string::npos) << damage.what << ": " << problem;

        setDefault(kClsidKey + "\\InprocServer32", broken.string());
        void* object = nullptr;
        std::string error;
        EXPECT_EQ(createInstance(qelmtest::kCalcProgId, IID_IDispatch, &object, &error), hr::CO_E_ERRORINDLL)
            << damage.what;
        EXPECT_EQ(object, nullptr) << damage.what;
        // The creation error quotes the library path and then the problem text verbatim, so the
        // check's finding reaches the caller.
        EXPECT_NE(error.find("\"" + broken.string() + "\" could not be loaded: the file " + problem), std::string::npos)
            << damage.what << ": " << error;
        EXPECT_FALSE(isLibraryLoaded(broken.string())) << damage.what;
    }
}

TEST_F(ComRuntimeTest, ARegistryThatCannotBeReadIsNotTakenForAMissingClass) {
    const std::filesystem::path other = root() / "damaged";
    std::filesystem::create_directory(other);
    // A registry file with garbage contents, which cannot be opened as a database.
    std::ofstream(other / "registry.db") << "garbage\n";
    ::setenv("QELM_ROOT", other.c_str(), 1);
    void* object = nullptr;
    std::string error;
    // An unreadable registry gives REGDB_E_READREGDB for creation by ProgID, creation by CLSID and
    // ProgID lookup alike, never a not-registered code, and the text names the file and the
    // reason.
    EXPECT_EQ(createInstance(qelmtest::kCalcProgId, IID_IDispatch, &object, &error), hr::REGDB_E_READREGDB);
    EXPECT_NE(error.find((other / "registry.db").string()), std::string::npos) << error;
    EXPECT_NE(error.find("not a database"), std::string::npos) << error;
    EXPECT_EQ(createInstance(qelmtest::kCalcClsid, IID_IDispatch, &object, &error), hr::REGDB_E_READREGDB);
    EXPECT_EQ(CLSIDFromProgID(qelmtest::kCalcProgId, nullptr), hr::REGDB_E_READREGDB);
    EXPECT_EQ(comErrorText(hr::REGDB_E_READREGDB), "Could not read key from registry");
}

TEST_F(ComRuntimeTest, TheLibraryStaysLoadedWhileObjectsLiveOrItIsLocked) {
    const std::string path = classesRootValue(kClsidKey + "\\InprocServer32");
    ComPtr<IDispatch> first = createObject(qelmtest::kCalcProgId);
    ComPtr<IDispatch> second = createObject(qelmtest::kCalcProgId);
    // RTLD_NOLOAD finds the copy the runtime loaded for the two objects, so these are the live
    // entry points sharing its counters.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(handle, kDllCanUnloadNow));
    auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(handle, kDllGetClassObject));
    ASSERT_TRUE(canUnloadNow && getClassObject);

    // DllCanUnloadNow answers from the count of live objects: S_FALSE while any remain, S_OK at
    // zero.
    first.reset();
    EXPECT_EQ(canUnloadNow(), hr::S_FALSE) << "one object still alive";
    second.reset();
    EXPECT_EQ(canUnloadNow(), hr::S_OK) << "after the last Release";

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(getClassObject(qelmtest::kCalcClsid, IID_IClassFactory, factory.putVoid()), hr::S_OK);
    // The lock holds the library like a live object, even after the factory itself is released.
    factory->LockServer(true);
    factory.reset();
    EXPECT_EQ(canUnloadNow(), hr::S_FALSE) << "locked";
    // A second factory undoes the lock, so the lock count lives in the library, not in one factory
    // object.
    ASSERT_EQ(getClassObject(qelmtest::kCalcClsid, IID_IClassFactory, factory.putVoid()), hr::S_OK);
    factory->LockServer(false);
    factory.reset();
    EXPECT_EQ(canUnloadNow(), hr::S_OK);
    // Drops the reference taken by the RTLD_NOLOAD open, leaving only the runtime's own.
    dlclose(handle);

    // Unloaded only when it may be, and loaded again on the next creation.
    ComPtr<IDispatch> third = createObject(qelmtest::kCalcProgId);
    // The runtime asks DllCanUnloadNow and keeps the library while third is alive.
    CoFreeUnusedLibraries();
    EXPECT_TRUE(isLibraryLoaded(path));
    third.reset();
    CoFreeUnusedLibraries();
    // With no objects left, it unloads, and isMapped confirms that the process no longer maps the
    // file.
    EXPECT_FALSE(isLibraryLoaded(path));
    EXPECT_FALSE(isMapped(path));
    // Creating after the unload loads the library again, and calls work as before.
    third = createObject(qelmtest::kCalcProgId);
    EXPECT_EQ(callByName(third.get(), "Sum", {2, 3}), Variant(5));
}

} // namespace
