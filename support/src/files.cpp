/*
 * Exposes file existence and erasure as class methods. EraseFile runs eraseFiles, and on a nonzero
 * error number it stores that number and its text as the pending error, shows it through
 * ShowErrorMessage and clears it. The caller then gets VARIANT_FALSE with a successful HRESULT
 * rather than a raised error.
 */
#include "clsdboleclass.h"
#include "errormessages.h"
#include "filepattern.h"

#include <com/comerror.h>
#include <com/errorinfo.h>
#include <routines/fileexist.h>

namespace qelm::halvik {

HRESULT Clsdbole::FileExist(std::string* cFile, VARIANT_BOOL* result) {
    return com::guard([&] { *result = com::toVariantBool(routines::fileOpensForReading(*cFile)); });
}

HRESULT Clsdbole::EraseFile(std::string* cNameFileKill, VARIANT_BOOL* result) {
    return com::guard([&] {
        std::int32_t failure = eraseFiles(*cNameFileKill);
        if (failure == 0) {
            *result = VARIANT_TRUE;
            return;
        }
        setPendingError(failure, com::comErrorText(com::errorNumberResult(failure)));
        static_cast<void>(self().ShowErrorMessage(&failure)); // the failure ends here, shown or not
        clearPendingError();
        *result = VARIANT_FALSE;
    });
}

} // namespace qelm::halvik
