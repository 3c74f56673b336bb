/*
 * Turns the exception in flight into an automation number and text. It throws the exception again
 * inside a try and matches the known error types, most specific first. rethrowAsComError raises
 * that pair again as a component-runtime error, so a guard that calls it passes the number on.
 */
#include "errors.h"
#include "messages.h"

#include <authoring/authoringerror.h>
#include <com/comerror.h>
#include <com/variant.h>
#include <office/officeerror.h>
#include <shell/failuretext.h>

#include <exception>
#include <filesystem>
#include <new>
#include <string>

namespace qelm::kestrin {

ErrorDescription currentError() {
    try {
        // The bare throw rethrows the exception being handled. With none in flight, the language
        // calls std::terminate.
        throw;
    } catch (const office::OfficeError& error) {
        return {error.number(), error.detail().empty() ? error.text() : error.text() + " (" + error.detail() + ")"};
    } catch (const authoring::AuthoringError& error) {
        return {error.number(), error.what()};
    } catch (const ConverterError& error) {
        return {error.number(), error.what()};
    } catch (const com::ComError& error) {
        // A ComError that carries no number of its own takes the one derived from its result code.
        return {error.number() != 0 ? error.number() : com::errorNumberOf(error.result()), error.what()};
    } catch (const com::VariantError& error) {
        return {error.number(), error.what()};
    } catch (const std::filesystem::filesystem_error& error) {
        return {kPathFileAccessError, shell::fileFailureText(error)};
    } catch (const std::bad_alloc&) {
        return {7, messages::kOutOfMemory};
    } catch (const std::exception& error) {
        return {kInvalidProcedureCall, error.what()};
    } catch (...) {
        return {kInvalidProcedureCall, messages::kUnknownError};
    }
}

void rethrowAsComError() {
    const ErrorDescription error = currentError();
    // Numbers from 1 to 0xFFFF are raised as they are, for example 462. A number such as 70000 or
    // a negative one goes out as E_FAIL with the text "Error 70000: …", and the number is still
    // kept as the third argument.
    if (error.number > 0 && error.number <= 0xFFFF)
        throw com::ComError::raise(error.number, error.text);
    // A server's number that does not fit an automation error travels in the text.
    throw com::ComError(com::hr::E_FAIL, "Error " + std::to_string(error.number) + ": " + error.text, error.number);
}

} // namespace qelm::kestrin
