/*
 * Tests the automation dispatch layer through Probe, whose table exposes typed members by name,
 * and Window, whose hWnd property Probe reads through getProperty. Calls go through invokeByName.
 * It converts Variant arguments to each member's parameter types, writes back only by-reference
 * parameters and fills missing optionals. It maps conversion and raised errors to DISP_E_* results
 * with a readable text. Other tests cover name lookup without regard to case, the checks made when
 * a table is declared, and the Module counters that decide whether the library may unload.
 */
#include <com/automation.h>
#include <com/comerror.h>
#include <com/dispatchobject.h>
#include <com/errorinfo.h>

#include <gtest/gtest.h>

#include "variantprint.h"

#include <stdexcept>

using namespace qelm::com;

namespace {

// A window-like object whose handle is read through its "hWnd" property.
class Window final : public DispatchObject<Window> {
public:
    explicit Window(std::int32_t handle) : m_handle(handle) {}
    static const DispatchTable<Window>& dispatchTable() {
        static const DispatchTable<Window> table{property("hWnd", &Window::get_hWnd)};
        return table;
    }
    HRESULT get_hWnd(std::int32_t* result) {
        *result = m_handle;
        return hr::S_OK;
    }

private:
    std::int32_t m_handle;
};

enum Group : std::int32_t { Classes = 0, CurrentUser = 1 };

class Probe final : public DispatchObject<Probe> {
public:
    static const DispatchTable<Probe>& dispatchTable();

    HRESULT SetText(std::string* cText) {
        return guard([&] { *cText = "set"; });
    }
    HRESULT Keep(std::string cText, std::int16_t* nLen) {
        return guard([&] {
            *nLen = static_cast<std::int16_t>(cText.size());
            // A write to the by-value copy must not reach the caller; the test checks the argument
            // afterwards.
            cText = "changed inside";
        });
    }
    HRESULT Sum(std::int32_t nA, std::int32_t nB, std::int32_t* result) {
        *result = nA + nB;
        return hr::S_OK;
    }
    HRESULT Options(Variant vFirst, std::string cSecond, std::string* result) {
        *result = std::string(Variant::typeName(vFirst.type())) + "/" + cSecond;
        return hr::S_OK;
    }
    HRESULT Kind(Group group, VARIANT_BOOL lFlag, std::int32_t* result) {
        *result = static_cast<std::int32_t>(group) * 10 + (lFlag == VARIANT_TRUE ? 1 : 0);
        return hr::S_OK;
    }
    HRESULT Handle(IDispatch* frmObj, double* result) {
        return guard([&] { *result = getProperty(frmObj, "hWnd").toDouble(); });
    }
    HRESULT Fails(std::int32_t nErr) {
        // ComError::raise carries the error number. Called directly through guard, the member
        // returns that number's HRESULT; through invokeByName the call reports DISP_E_EXCEPTION
        // with the number as its value.
        return guard([&] { throw ComError::raise(nErr, "asked to fail"); });
    }
    // No guard here, so the exception leaves the member and the dispatch layer must turn it into
    // DISP_E_EXCEPTION with the exception's text.
    HRESULT Throws() { throw std::runtime_error("thrown straight out"); }

private:
    HRESULT Secret(std::string* result) {
        *result = "secret";
        return hr::S_OK;
    }
};

const DispatchTable<Probe>& Probe::dispatchTable() {
    static const DispatchTable<Probe> table{
        method("SetText", &Probe::SetText, {"cText"}),
        method("Keep", &Probe::Keep, {"cText", "nLen"}),
        method("Sum", &Probe::Sum, {"nA", "nB"}),
        method("Options", &Probe::Options, {optional("vFirst"), optional("cSecond", "dflt")}),
        method("Kind", &Probe::Kind, {"group", "lFlag"}),
        method("Handle", &Probe::Handle, {"frmObj"}),
        method("Fails", &Probe::Fails, {"nErr"}),
        method("Throws", &Probe::Throws),
        // Hand-written conversion: counts the elements and marks the first one.
        method("Mark", {{"aList", ParamType::Array, Passing::ByRef}, {"cMark", ParamType::String, Passing::ByValue}},
               [](Probe&, std::vector<Variant>& args) {
                   // aList is declared by reference, so the element written here reaches the
                   // caller's array. With lower bound 5, the first element is at index 5.
                   VariantArray& list = args[0].array();
                   list.at({list.lowerBound(0)}) = args[1];
                   return Variant(static_cast<std::int32_t>(list.size()));
               }),
    };
    return table;
}

struct Call {
    HRESULT result = hr::S_OK;
    Variant value;
    std::string error;
};

Call invoke(IDispatch* object, const std::string& name, std::vector<Variant>& args) {
    Call call;
    // invokeByName may change args for by-reference parameters, hence the non-const reference.
    call.result = invokeByName(object, name, DISPATCH_METHOD, args, &call.value, &call.error);
    return call;
}

class ComDispatchTest : public ::testing::Test {
protected:
    // Each test gets its own Probe, so written-back arguments and references do not carry between
    // tests.
    ComPtr<Probe> m_probe = Probe::create();
};

TEST_F(ComDispatchTest, NamesResolveWithoutRegardToCase) {
    std::int32_t lower = 0;
    std::int32_t mixed = 0;
    ASSERT_EQ(m_probe->GetIDsOfNames("settext", &lower), hr::S_OK);
    ASSERT_EQ(m_probe->GetIDsOfNames("SETTEXT", &mixed), hr::S_OK);
    EXPECT_EQ(lower, mixed);
    std::int32_t unknown = 0;
    EXPECT_EQ(m_probe->GetIDsOfNames("Nothing", &unknown), hr::DISP_E_UNKNOWNNAME);
    // A private member is simply not in the table.
    EXPECT_EQ(m_probe->GetIDsOfNames("Secret", &unknown), hr::DISP_E_UNKNOWNNAME);
    std::vector<Variant> args;
    // A call by name fails the same way, and the error text names the member.
    Call call = invoke(m_probe.get(), "Secret", args);
    EXPECT_EQ(call.result, hr::DISP_E_UNKNOWNNAME);
    EXPECT_NE(call.error.find("Secret"), std::string::npos) << call.error;
}

TEST_F(ComDispatchTest, WrongArgumentCountIsRefused) {
    const std::vector<std::vector<Variant>> wrong = {{}, {1}, {1, 2, 3}};
    // args is copied on each pass because invoke takes a non-const reference.
    for (std::vector<Variant> args : wrong) {
        Call call = invoke(m_probe.get(), "Sum", args);
        EXPECT_EQ(call.result, hr::DISP_E_BADPARAMCOUNT) << args.size() << " arguments";
        EXPECT_NE(call.error.find("Wrong number of arguments"), std::string::npos) << call.error;
        EXPECT_NE(call.error.find("Sum"), std::string::npos) << call.error;
    }
    std::vector<Variant> tooMany = {1, 2, 3};
    // Options has two parameters, both optional, so three arguments are refused even though it
    // needs none.
    EXPECT_EQ(invoke(m_probe.get(), "Options", tooMany).result, hr::DISP_E_BADPARAMCOUNT);
}

TEST_F(ComDispatchTest, ArgumentsConvertOrFailWithAClearText) {
    std::vector<Variant> numericText = {"40", true};
    Call call = invoke(m_probe.get(), "Sum", numericText);
    ASSERT_EQ(call.result, hr::S_OK) << call.error;
    EXPECT_EQ(call.value, Variant(39)) << "\"40\" plus True (-1)";

    std::vector<Variant> text = {1, "abc"};
    call = invoke(m_probe.get(), "Sum", text);
    EXPECT_EQ(call.result, hr::DISP_E_TYPEMISMATCH);
    for (const char* part : {"Type mismatch", "argument 2 (nB)", "\"abc\"", "Long"})
        EXPECT_NE(call.error.find(part), std::string::npos) << part << " in: " << call.error;

    std::vector<Variant> null = {Variant::null(), 1};
    EXPECT_EQ(invoke(m_probe.get(), "Sum", null).result, hr::DISP_E_TYPEMISMATCH);

    // nLen is an Integer, so the Long 70000, beyond 32767, fails the range check and becomes
    // DISP_E_OVERFLOW.
    std::vector<Variant> tooBig = {"x", std::int32_t(70000)};
    call = invoke(m_probe.get(), "Keep", tooBig);
    EXPECT_EQ(call.result, hr::DISP_E_OVERFLOW);
    EXPECT_NE(call.error.find("Integer"), std::string::npos) << call.error;

    std::vector<Variant> notAnArray = {"text", "m"};
    EXPECT_EQ(invoke(m_probe.get(), "Mark", notAnArray).result, hr::DISP_E_TYPEMISMATCH);
    std::vector<Variant> notAnObject = {"text"};
    EXPECT_EQ(invoke(m_probe.get(), "Handle", notAnObject).result, hr::DISP_E_TYPEMISMATCH);
}

TEST_F(ComDispatchTest, OnlyByReferenceArgumentsAreWrittenBack) {
    std::vector<Variant> args = {"before"};
    ASSERT_EQ(invoke(m_probe.get(), "SetText", args).result, hr::S_OK);
    EXPECT_EQ(args[0], Variant("set"));

    // cText by value: neither the callee's change nor the conversion to text
    // reaches the caller; nLen by reference comes back as an Integer.
    args = {std::int32_t(12345), std::int32_t(0)};
    ASSERT_EQ(invoke(m_probe.get(), "Keep", args).result, hr::S_OK);
    // 12345 has five digits, so nLen comes back as 5 while the by-value argument keeps its Long.
    EXPECT_EQ(args[0], Variant(std::int32_t(12345)));
    EXPECT_EQ(args[1], Variant(std::int16_t(5)));

    // Sum takes both by value: the texts stay texts.
    args = {"1", "2"};
    Call call = invoke(m_probe.get(), "Sum", args);
    EXPECT_EQ(call.value, Variant(3));
    EXPECT_EQ(args[0], Variant("1"));
    EXPECT_EQ(args[1], Variant("2"));

    // A by-reference array changed by a hand-written member.
    args = {VariantArray::fromList({"a", "b", "c"}, 5), "first"};
    call = invoke(m_probe.get(), "Mark", args);
    ASSERT_EQ(call.result, hr::S_OK) << call.error;
    EXPECT_EQ(call.value, Variant(3));
    EXPECT_EQ(args[0].array().at({5}), Variant("first"));
    EXPECT_EQ(args[0].array().lowerBound(0), 5);
}

TEST_F(ComDispatchTest, LeftOutOptionalArgumentsAreMissingOrTheirDefault) {
    std::vector<Variant> none;
    EXPECT_EQ(invoke(m_probe.get(), "Options", none).value, Variant("Missing/dflt"));
    std::vector<Variant> first = {std::int16_t(1)};
    EXPECT_EQ(invoke(m_probe.get(), "Options", first).value, Variant("Integer/dflt"));
    // An explicit Missing in the first position still lets the second argument be given.
    std::vector<Variant> skipped = {Variant::missing(), "given"};
    Call call = invoke(m_probe.get(), "Options", skipped);
    EXPECT_EQ(call.value, Variant("Missing/given"));
    EXPECT_TRUE(skipped[0].isMissing());

    std::vector<Variant> requiredLeftOut = {Variant::missing(), 1};
    // A Missing value for a parameter not declared optional is refused rather than converted.
    EXPECT_EQ(invoke(m_probe.get(), "Sum", requiredLeftOut).result, hr::DISP_E_PARAMNOTOPTIONAL);
}

TEST_F(ComDispatchTest, EnumerationsAndBooleansTravelAsAutomationValues) {
    std::vector<Variant> args = {std::int32_t(CurrentUser), true};
    EXPECT_EQ(invoke(m_probe.get(), "Kind", args).value, Variant(11));
    // "0" converts to Classes, so the result is 0*10 + 1.
    args = {"0", std::int16_t(-1)};
    EXPECT_EQ(invoke(m_probe.get(), "Kind", args).value, Variant(1)) << "-1 is automation True";
    args = {0, std::int16_t(1)};
    EXPECT_EQ(invoke(m_probe.get(), "Kind", args).value, Variant(1)) << "any non-zero number becomes VARIANT_TRUE";
}

TEST_F(ComDispatchTest, RaisedErrorsComeBackWithNumberAndText) {
    std::vector<Variant> args = {53};
    Call call = invoke(m_probe.get(), "Fails", args);
    EXPECT_EQ(call.result, hr::DISP_E_EXCEPTION);
    // The call's value carries the raised number, and the text is prefixed with it.
    EXPECT_EQ(call.value, Variant(53));
    EXPECT_EQ(call.error, "Error 53: asked to fail");

    try {
        // callByName throws ComError instead of returning a result, and the name still matches
        // without regard to case.
        callByName(m_probe.get(), "fails", {5});
        FAIL() << "no error raised";
    } catch (const ComError& error) {
        EXPECT_EQ(error.result(), hr::DISP_E_EXCEPTION);
        EXPECT_EQ(error.number(), 5);
    }

    // Through the slot the same error is the HRESULT of error number 53.
    EXPECT_EQ(m_probe->Fails(53), errorNumberResult(53));
    EXPECT_EQ(comErrorText(m_probe->Fails(53)), "File not found");
    takeErrorInfo();

    std::vector<Variant> none;
    call = invoke(m_probe.get(), "Throws", none);
    EXPECT_EQ(call.result, hr::DISP_E_EXCEPTION);
    EXPECT_EQ(call.error, "thrown straight out");
}

TEST_F(ComDispatchTest, ObjectsArePassedAndTheirPropertiesRead) {
    ComPtr<Window> window = Window::create(4242);
    EXPECT_EQ(getProperty(window.get(), "HWND"), Variant(4242));

    std::vector<Variant> args = {static_cast<IDispatch*>(window.get())};
    // One reference from the ComPtr, one from the Variant in args; the AddRef here makes three and
    // is undone at once.
    EXPECT_EQ(window->AddRef(), 3u) << "the argument holds a reference";
    window->Release();
    Call call = invoke(m_probe.get(), "Handle", args);
    ASSERT_EQ(call.result, hr::S_OK) << call.error;
    EXPECT_EQ(call.value, Variant(4242.0));

    // An object without the property makes the call fail with the reason.
    args = {static_cast<IDispatch*>(m_probe.get())};
    call = invoke(m_probe.get(), "Handle", args);
    EXPECT_EQ(call.result, hr::DISP_E_EXCEPTION);
    EXPECT_NE(call.error.find("hWnd"), std::string::npos) << call.error;
}

TEST(ComDispatchDeclaration, ANameListThatDoesNotFitTheMethodIsRefused) {
    // The name list must cover the inputs, with the trailing result name optional: one name for
    // Sum's three parameters is too few, and four is too many.
    EXPECT_THROW(DispatchTable<Probe>({method("Sum", &Probe::Sum, {"nA"})}), std::logic_error);
    EXPECT_THROW(DispatchTable<Probe>({method("Sum", &Probe::Sum, {"nA", "nB", "r", "x"})}), std::logic_error);
    DispatchTable<Probe> all({method("Sum", &Probe::Sum, {"nA", "nB", "result"})});
    // When the result is named too, it is listed as an ordinary by-reference parameter.
    EXPECT_EQ(all.members()[0].info.params.size(), 3u) << "every parameter named: no result";
    EXPECT_EQ(all.members()[0].info.params[2].passing, Passing::ByRef);
}

TEST(ComModule, CountsLiveObjectsAndLocks) {
    // objectCount is process-wide, so the test compares against the count taken before, not
    // against zero.
    long before = Module::objectCount();
    {
        ComPtr<Probe> probe = Probe::create();
        ComPtr<IDispatch> asDispatch = probe.as<IDispatch>();
        ASSERT_TRUE(asDispatch);
        EXPECT_FALSE(probe.as<IClassFactory>()) << "an interface it does not implement";
        EXPECT_EQ(Module::objectCount(), before + 1);
        EXPECT_FALSE(Module::canUnloadNow());
    }
    EXPECT_EQ(Module::objectCount(), before);
    EXPECT_TRUE(Module::canUnloadNow());
    // A lock alone keeps the module loaded with no live objects, until unlock is called.
    Module::lock();
    EXPECT_FALSE(Module::canUnloadNow());
    Module::unlock();
    EXPECT_TRUE(Module::canUnloadNow());
}

} // namespace
