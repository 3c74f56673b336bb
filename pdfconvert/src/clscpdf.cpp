/*
 * Exposes two scriptable methods through a dispatch table: a whole batch and a single file. Each
 * first requires the component application, then works through the window that frmLote::load
 * returns, and com::guard turns what it throws into the returned HRESULT.
 */
#include "clscpdfclass.h"

#include "errors.h"
#include "frmlote.h"
#include "library.h"
#include "messages.h"

#include <com/comerror.h>
#include <com/dispatchtable.h>
#include <com/errorinfo.h>
#include <routines/componentapplication.h>

namespace qelm::kestrin {

namespace {

void requireApplication() {
    if (!routines::ensureComponentApplication())
        throw com::ComError::raise(kInvalidProcedureCall, messages::kNoWindowSystem);
}

} // namespace

const com::DispatchTable<Clscpdf>& Clscpdf::dispatchTable() {
    static const com::DispatchTable<Clscpdf> table{
        com::method("ConvertToPDFBatch", &Clscpdf::ConvertToPDFBatch),
        com::method("ConvertToPDFFile", &Clscpdf::ConvertToPDFFile, {"strSrcFileName", "strTarFileName"}),
    };
    return table;
}

HRESULT Clscpdf::ConvertToPDFBatch() {
    return com::guard([&] {
        requireApplication();
        frmLote& form = frmLote::load();
        // An unattended run converts without showing the window, and any other run shows it
        // modally; either way the window is unloaded afterwards.
        if (isUnattendedRun())
            frmLote::runUnattendedAndUnload(form);
        else
            frmLote::showModalAndUnload(form);
    });
}

HRESULT Clscpdf::ConvertToPDFFile(std::string* strSrcFileName, std::string* strTarFileName) {
    return com::guard([&] {
        requireApplication();
        // Copies: neither of the caller's variables is changed.
        const std::string source = *strSrcFileName;
        const std::string target = *strTarFileName;
        try {
            // ConvertPDF's result is dropped: the caller learns only whether an error was raised.
            static_cast<void>(frmLote::load().ConvertPDF(source, target));
        } catch (...) {
            rethrowAsComError();
        }
    });
}

} // namespace qelm::kestrin
