#pragma once

// What is checked of a component library before the loader sees it. The
// loader maps a library's segments as the file's headers describe them: a
// truncated file is mapped past its end and the process dies with SIGBUS on
// the first touch, and a FIFO or device makes it wait forever. A file that
// fails here is reported as a library that cannot be loaded.

#include <string>

namespace qelm::com {

// Empty when path is a regular file whose ELF header, program headers and
// loadable segments all lie inside it; otherwise why it is not loadable
// ("is not a regular file (a FIFO)", "is truncated: ..."). The file is opened
// without blocking, so a FIFO or device answers at once.
std::string libraryFileProblem(const std::string& path);

} // namespace qelm::com
