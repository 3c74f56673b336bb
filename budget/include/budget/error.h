#pragma once

#include <stdexcept>
#include <string>

namespace qelm::budget {

// Every failure of a budget operation: the text is the whole message for the user, in Portuguese.
class BudgetError final : public std::runtime_error {
public:
    explicit BudgetError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace qelm::budget
