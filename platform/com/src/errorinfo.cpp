#include <com/comerror.h>
#include <com/errorinfo.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

namespace qelm::com {

namespace {

// Trivially destructible on purpose: a thread_local with a destructor would
// pin the component library in memory until the thread ends, so dlclose
// could not unload it.
struct KeptError {
    bool set;
    HRESULT result;
    int number;
    char text[2048];
};
thread_local KeptError t_kept;

} // namespace

void setErrorInfo(ErrorInfo info) {
    t_kept.set = true;
    t_kept.result = info.result;
    t_kept.number = info.number;
    std::size_t length = std::min(info.text.size(), sizeof t_kept.text - 1);
    std::memcpy(t_kept.text, info.text.data(), length);
    t_kept.text[length] = '\0';
}

std::optional<ErrorInfo> takeErrorInfo() {
    if (!t_kept.set)
        return std::nullopt;
    t_kept.set = false;
    return ErrorInfo{t_kept.result, t_kept.number, t_kept.text};
}

ErrorInfo errorInfoOfCurrentException() {
    try {
        throw;
    } catch (const ComError& error) {
        return {error.result(), error.number() ? error.number() : errorNumberOf(error.result()), error.what()};
    } catch (const VariantError& error) {
        return {errorNumberResult(error.number()), error.number(), error.what()};
    } catch (const std::bad_alloc&) {
        return {hr::E_OUTOFMEMORY, 7, comErrorText(errorNumberResult(7))};
    } catch (const std::exception& error) {
        return {hr::E_FAIL, 0, error.what()};
    } catch (...) {
        return {hr::E_UNEXPECTED, 0, comErrorText(hr::E_UNEXPECTED)};
    }
}

} // namespace qelm::com
