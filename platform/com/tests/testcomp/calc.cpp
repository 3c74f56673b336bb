// A small component for the runtime's tests: library qelmtestcomp.so,
// class calc (ProgID qelmtest.calc) behind the dual interface _calc.

#include "calc.h"

#include <com/automation.h>
#include <com/comerror.h>
#include <com/dispatchobject.h>
#include <com/errorinfo.h>
#include <com/server.h>

namespace qelmtest {

namespace {

using namespace qelm::com;

// Implements _calc. Its dispatch table maps names to the same member functions the virtual slots
// reach. Every method wraps its body in guard, so a thrown ComError becomes a failure result.
class Calc final : public DispatchObject<Calc, _calc> {
public:
    static const DispatchTable<Calc>& dispatchTable();

    HRESULT AddSuffix(std::string* cText) override {
        return guard([&] { *cText += "!"; });
    }

    HRESULT Echo(std::string cText, std::string* result) override {
        return guard([&] {
            *result = cText;
            cText = "changed by the callee"; // a by-value parameter: the caller never sees this
        });
    }

    HRESULT Sum(std::int32_t nA, std::int32_t nB, std::int32_t* result) override {
        // Adding as doubles keeps the sum of any two 32-bit inputs exact before toLong converts it
        // back.
        return guard([&] { *result = Variant(double(nA) + double(nB)).toLong(); });
    }

    HRESULT Twice(std::int16_t* nValue) override {
        // Doubling in double and then calling toInteger turns 20000 into 40000, which is rejected
        // with error 6, Overflow, instead of wrapping to a negative number.
        return guard([&] { *nValue = Variant(*nValue * 2.0).toInteger(); });
    }

    HRESULT FillList(Variant* vList, std::int16_t nCount) override {
        return guard([&] {
            // An ArrayBound is a lower bound and an element count. A negative count gives an empty
            // array from 1 instead of a negative size, and the loop then does nothing.
            VariantArray list({ArrayBound{1, static_cast<std::uint32_t>(nCount < 0 ? 0 : nCount)}});
            for (std::int32_t i = 1; i <= nCount; ++i)
                list.at({i}) = "item" + std::to_string(i);
            *vList = std::move(list);
        });
    }

    HRESULT Greet(Variant cName, std::string* result) override {
        // An omitted optional argument arrives as a missing Variant; any other value is converted
        // to text.
        return guard([&] { *result = "Hello, " + (cName.isMissing() ? std::string("world") : cName.toString()); });
    }

    HRESULT Negate(VARIANT_BOOL lValue, VARIANT_BOOL* result) override {
        // Only VARIANT_FALSE negates to True; any other value, not just VARIANT_TRUE, counts as
        // true and negates to False.
        return guard([&] { *result = toVariantBool(lValue == VARIANT_FALSE); });
    }

    HRESULT Half(double nValue, double* result) override {
        return guard([&] { *result = nValue / 2; });
    }

    HRESULT WindowHandle(IDispatch* frmObj, std::int32_t* result) override {
        // Reads hWnd by name, so any dispatch object works, including ones made in the calling
        // process.
        return guard([&] { *result = getProperty(frmObj, "hWnd").toLong(); });
    }

    HRESULT Matrix(Variant* result) override {
        return guard([&] {
            // Rows 1..2 (lower bound 1, count 2) and columns 0..2 (lower bound 0, count 3).
            VariantArray matrix({ArrayBound{1, 2}, ArrayBound{0, 3}});
            for (std::int32_t row = 1; row <= 2; ++row)
                for (std::int32_t column = 0; column <= 2; ++column)
                    matrix.at({row, column}) = std::to_string(row) + "," + std::to_string(column);
            *result = std::move(matrix);
        });
    }

    HRESULT Raise(std::int32_t nErr, std::string cText) override {
        // The ComError carries nErr and the text out through guard; for 53, callers see "Error 53:
        // no such file".
        return guard([&] { throw ComError::raise(nErr, cText); });
    }

    HRESULT Describe(Variant vValue, std::string* result) override {
        return guard([&] {
            *result = Variant::typeName(vValue.type());
            // Only numbers and strings get their value appended, for example "Integer 5"; Null
            // gives just its type name.
            if (vValue.isNumeric() || vValue.type() == VarType::String)
                *result += " " + vValue.toString();
        });
    }

private:
    // Not part of the interface and not in the table: no caller reaches it.
    HRESULT Secret(std::string* result) {
        return guard([&] { *result = "secret"; });
    }
};

const DispatchTable<Calc>& Calc::dispatchTable() {
    // The parameter names follow the interface. optional marks cName, so Greet also accepts no
    // argument, while every other parameter is required.
    static const DispatchTable<Calc> table{
        method("AddSuffix", &Calc::AddSuffix, {"cText"}),
        method("Echo", &Calc::Echo, {"cText"}),
        method("Sum", &Calc::Sum, {"nA", "nB"}),
        method("Twice", &Calc::Twice, {"nValue"}),
        method("FillList", &Calc::FillList, {"vList", "nCount"}),
        method("Greet", &Calc::Greet, {optional("cName")}),
        method("Negate", &Calc::Negate, {"lValue"}),
        method("Half", &Calc::Half, {"nValue"}),
        method("WindowHandle", &Calc::WindowHandle, {"frmObj"}),
        method("Matrix", &Calc::Matrix),
        method("Raise", &Calc::Raise, {"nErr", "cText"}),
        method("Describe", &Calc::Describe, {"vValue"}),
    };
    return table;
}

const ComServer& calcServer() {
    // These texts are what registration writes: the library description "Qelm test components",
    // the class name calc, its ProgID, and the interface name _calc under the interface key.
    static const ComServer server{
        {kCalcLibid, "1.0", "Qelm test components"},
        {serverClass<Calc>({kCalcClsid, kCalcProgId, "calc", _calc::iid, "_calc"})},
    };
    return server;
}

} // namespace

} // namespace qelmtest

// Exports the library's entry points, the ones the tests look up with dlsym, built on calcServer.
QELM_COM_SERVER(qelmtest::calcServer)
