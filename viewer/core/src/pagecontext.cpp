#include <viewer/pagecontext.h>
#include <viewer/supportfunctions.h>
#include <viewer/viewererror.h>

namespace qelm::viewer {

std::string PageContext::pagePath(const char* fileName) const {
    std::string folder = support.GetWindowsSysDir();
    // Without it the page would land wherever the process happens to run.
    if (folder.empty())
        throw ViewerError(std::string("The system folder could not be found, so the page '") + fileName +
                          "' cannot be written.");
    return folder + fileName;
}

} // namespace qelm::viewer
