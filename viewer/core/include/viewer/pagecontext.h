#pragma once

#include <string>

namespace qelm::viewer {

class Catalog;
class SupportFunctions;

// What every page generator works with: the open catalogue, the support class
// (for the system folder the pages go to) and the application folder `cAppPath`
// (ending in one separator) that document and icon addresses start with.
struct PageContext {
    Catalog& catalog;
    SupportFunctions& support;
    std::string cAppPath;

    // The full path of a page file: the system folder followed by the name.
    // Throws ViewerError when the support class gives no system folder.
    std::string pagePath(const char* fileName) const;
};

} // namespace qelm::viewer
