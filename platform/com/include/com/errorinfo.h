#pragma once

#include <com/unknown.h>

#include <optional>
#include <string>

namespace qelm::com {

// The error a method of this library raised on this thread, kept so that a
// late-bound call can report its number and text (the role of SetErrorInfo).
struct ErrorInfo {
    HRESULT result = 0;
    int number = 0;
    std::string text;
};

void setErrorInfo(ErrorInfo info);
// Hands the kept error over and forgets it.
std::optional<ErrorInfo> takeErrorInfo();

// The error the exception being handled stands for: ComError and VariantError
// keep their numbers; other exceptions become E_FAIL (E_OUTOFMEMORY for
// bad_alloc) with their text. Call only inside a catch block.
ErrorInfo errorInfoOfCurrentException();

// Runs a method body and turns what it throws into the method's HRESULT,
// keeping number and text for a late-bound caller:
//     HRESULT Sum(std::int32_t a, std::int32_t b, std::int32_t* result) override {
//         return guard([&] { *result = a + b; });
//     }
template <class Body> HRESULT guard(Body&& body) noexcept {
    try {
        body();
        return hr::S_OK;
    } catch (...) {
        ErrorInfo info = errorInfoOfCurrentException();
        HRESULT result = info.result;
        setErrorInfo(std::move(info));
        return result;
    }
}

} // namespace qelm::com
