#pragma once

// The version every program of the build reports: the project's version
// number and, for a build from a git checkout, the commit it was built from.

#include <string>
#include <string_view>

namespace qelm::version {

// "1.0.0": the project's version.
std::string_view number();
// The short commit of the checkout the build came from; empty for a build
// from sources outside git.
std::string_view commit();
// "1.0.0 (git 1a2b3c4)", or "1.0.0" without a commit.
std::string text();

} // namespace qelm::version
