#include <viewer/pagecontext.h>
#include <viewer/supportfunctions.h>
#include <viewer/viewererror.h>

namespace qelm::viewer {

std::string PageContext::pagePath(const char* fileName) const {
    std::string folder = support.GetWindowsSysDir();
    // Without it the page would land wherever the process happens to run.
    if (folder.empty())
        throw ViewerError(std::string("A pasta do sistema não foi encontrada, e a página \"") + fileName +
                          "\" não pôde ser gravada. Verifique se a pasta indicada por QELM_ROOT existe e pode ser "
                          "gravada, e abra o catálogo de novo.");
    return folder + fileName;
}

} // namespace qelm::viewer
