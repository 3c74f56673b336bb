#include "clsdboleclass.h"
#include "errormessages.h"
#include "filepattern.h"

#include <com/comerror.h>
#include <com/errorinfo.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qelm::halvik {

namespace {

// Whether the file opens for reading. Non-blocking, so that a pipe without a
// writer answers at once; a folder opens on this platform but is no file.
bool opensForReading(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;
    int file = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat info {};
    bool isFile = ::fstat(file, &info) == 0 && !S_ISDIR(info.st_mode);
    ::close(file);
    return isFile;
}

} // namespace

HRESULT Clsdbole::FileExist(std::string* cFile, VARIANT_BOOL* result) {
    return com::guard([&] { *result = com::toVariantBool(opensForReading(*cFile)); });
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
