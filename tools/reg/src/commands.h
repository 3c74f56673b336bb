#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qelm::regtool {

// Runs one reg command line (the arguments after the program name), printing
// results to out and failures, as "ERROR: ..." lines, to err. Returns the exit
// code: 0 on success, 1 on any failure.
int runReg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace qelm::regtool
