#pragma once

// The test component's interface, shared by the library and the tests that
// call it through its slots.

#include <com/unknown.h>
#include <com/variant.h>

#include <cstdint>
#include <string>

namespace qelmtest {

using qelm::com::Guid;
using qelm::com::HRESULT;
using qelm::com::IDispatch;
using qelm::com::Variant;
using qelm::com::VARIANT_BOOL;

inline constexpr Guid kCalcLibid = Guid::parse("{C50BC107-3C45-4CAF-86EC-67BC229CC18E}").value();
inline constexpr Guid kCalcClsid = Guid::parse("{D4816FB5-C14A-4443-90B0-D08BE1F28B55}").value();
inline constexpr const char* kCalcProgId = "qelmtest.calc";

// Dual interface: slots 0-6 are IUnknown and IDispatch, then these in order.
class _calc : public IDispatch {
public:
    static constexpr Guid iid = Guid::parse("{A33C15C4-0F8D-48D7-9B76-C6C558ECE2F4}").value();

    virtual HRESULT AddSuffix(std::string* cText) = 0;                               // 7: cText & "!"
    virtual HRESULT Echo(std::string cText, std::string* result) = 0;                // 8: cText as given
    virtual HRESULT Sum(std::int32_t nA, std::int32_t nB, std::int32_t* result) = 0; // 9
    virtual HRESULT Twice(std::int16_t* nValue) = 0;                                 // 10: Overflow past Integer
    virtual HRESULT FillList(Variant* vList, std::int16_t nCount) = 0;               // 11: "item1".."itemN", from 1
    virtual HRESULT Greet(Variant cName, std::string* result) = 0;                   // 12: cName optional
    virtual HRESULT Negate(VARIANT_BOOL lValue, VARIANT_BOOL* result) = 0;           // 13
    virtual HRESULT Half(double nValue, double* result) = 0;                         // 14
    virtual HRESULT WindowHandle(IDispatch* frmObj, std::int32_t* result) = 0;       // 15: its "hWnd"
    virtual HRESULT Matrix(Variant* result) = 0;                                     // 16: 2 x 3, from (1, 0)
    virtual HRESULT Raise(std::int32_t nErr, std::string cText) = 0;                 // 17: raises nErr
    virtual HRESULT Describe(Variant vValue, std::string* result) = 0;               // 18: "Type value"

protected:
    ~_calc() = default;
};

} // namespace qelmtest
