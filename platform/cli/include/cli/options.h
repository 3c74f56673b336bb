#pragma once

// The options of a command line: "--name VALUE" or a flag "--name", each at
// most once and in any order among the operands (the words that are not
// options). Every mistake is a UsageError in Portuguese naming the word.

#include <cli/usageerror.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::cli {

struct OptionSpec {
    std::string_view name; // "--numero"
    bool takesValue = true;
};

class ParsedOptions final {
public:
    const std::vector<std::string>& operands() const { return m_operands; }
    bool has(std::string_view name) const;
    std::optional<std::string> value(std::string_view name) const;
    // The value of an option the command cannot go without; form shows what it wants
    // ("AAAA-MM") in the message when it is missing.
    std::string required(std::string_view name, std::string_view form) const;

private:
    friend ParsedOptions parseOptions(const std::vector<std::string>&, std::size_t, std::initializer_list<OptionSpec>);
    std::vector<std::string> m_operands;
    std::map<std::string, std::string, std::less<>> m_values;
    std::set<std::string, std::less<>> m_flags;
};

// The words from `first` on. A word of two or more characters that starts with '-' is an option
// ("-" alone is an operand); an option's value is the next word, whatever it holds.
ParsedOptions parseOptions(const std::vector<std::string>& words, std::size_t first,
                           std::initializer_list<OptionSpec> allowed);

// The whole number an option holds, from least to most, or a UsageError naming the option.
std::int64_t wholeNumber(std::string_view option, std::string_view text, std::int64_t least, std::int64_t most);

// A UsageError unless there are exactly `count` operands; `form` is how the command is called.
void expectOperands(const ParsedOptions& options, std::size_t count, std::string_view form);

} // namespace qelm::cli
