/*
 * Connects the viewer's support calls to the halvik application object. Each method passes out
 * parameters to it and turns a failed HRESULT into a ComError naming the method and the error's
 * text.
 */
#include "clsdbolesupport.h"

#include <com/comerror.h>
#include <halvik/application.h>

namespace qelm::viewer {

namespace {

void check(com::HRESULT result, const char* method) {
    if (com::failed(result))
        throw com::ComError(result,
                            std::string("the support class's ") + method + " failed: " + com::comErrorText(result));
}

} // namespace

std::string ClsdboleSupport::GetWindowsSysDir() {
    std::string folder;
    check(halvik::application().GetWindowsSysDir(&folder), "GetWindowsSysDir");
    return folder;
}

std::string ClsdboleSupport::StripPathFile(const std::string& rsFileName) {
    std::string path = rsFileName;
    std::string file;
    check(halvik::application().StripPathFile(&path, &file), "StripPathFile");
    return file;
}

} // namespace qelm::viewer
