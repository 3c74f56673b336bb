/*
 * Builds the version text from number(), adding " (git <commit>)" when commit() is not empty.
 */
#include <version/buildversion.h>

namespace qelm::version {

std::string text() {
    std::string result(number());
    if (!commit().empty())
        result.append(" (git ").append(commit()).append(")");
    return result;
}

} // namespace qelm::version
