#pragma once

#include <string_view>
#include <vector>

namespace qelm::server {

// A file of the server's own (server/assets), built into the program.
struct EmbeddedFile {
    std::string_view name;
    std::string_view bytes;
};

const std::vector<EmbeddedFile>& embeddedFiles();

} // namespace qelm::server
