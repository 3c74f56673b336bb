/*
 * Forwards two support calls to the halvik application object, passes each status through
 * checkSupportCall with the call's name, and returns the string the call filled in.
 */
#include "supportcalls.h"

#include <viewerui/clsdbolesupport.h>

#include <halvik/application.h>

namespace qelm::viewer {

std::string ClsdboleSupport::GetWindowsSysDir() {
    std::string folder;
    viewerui::checkSupportCall(halvik::application().GetWindowsSysDir(&folder), "GetWindowsSysDir");
    return folder;
}

std::string ClsdboleSupport::StripPathFile(const std::string& rsFileName) {
    // The call gets a copy of the name, and only its file part is returned.
    std::string path = rsFileName;
    std::string file;
    viewerui::checkSupportCall(halvik::application().StripPathFile(&path, &file), "StripPathFile");
    return file;
}

} // namespace qelm::viewer
