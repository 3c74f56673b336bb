#pragma once

#include <stdexcept>
#include <string>

namespace qelm::sqlite {

// A failure of the SQLite file itself (it cannot be opened, read or written), for the
// layers that throw rather than pass result codes on. The text names the file: the
// connection's errorText().
class Error final : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace qelm::sqlite
