/*
 * Parses a command line in one pass into operands, valued options and flags. It also checks whole
 * numbers and operand counts. Each mistake throws a UsageError with a Portuguese message that
 * names the offending word. has, value and required read what parseOptions filled; the transparent
 * comparators let string_view lookups run without building a std::string.
 */
#include <cli/options.h>

#include <algorithm>
#include <charconv>

namespace qelm::cli {

namespace {

bool isOption(const std::string& word) {
    // The two-character minimum keeps "-" alone an operand. "-x" counts as an option and is then
    // refused unless it is allowed.
    return word.size() > 1 && word.front() == '-';
}

} // namespace

bool ParsedOptions::has(std::string_view name) const {
    // A name is in at most one of the two sets, since parseOptions files it by its spec.
    return m_flags.contains(name) || m_values.contains(name);
}

std::optional<std::string> ParsedOptions::value(std::string_view name) const {
    const auto found = m_values.find(name);
    return found == m_values.end() ? std::nullopt : std::optional<std::string>(found->second);
}

std::string ParsedOptions::required(std::string_view name, std::string_view form) const {
    std::optional<std::string> given = value(name);
    if (!given)
        throw UsageError("falta " + std::string(name) + " " + std::string(form));
    return *given;
}

ParsedOptions parseOptions(const std::vector<std::string>& words, std::size_t first,
                           std::initializer_list<OptionSpec> allowed) {
    ParsedOptions parsed;
    for (std::size_t i = first; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!isOption(word)) {
            parsed.m_operands.push_back(word);
            continue;
        }
        // Names must match exactly, so "--num" does not stand for "--numero".
        const auto spec =
            std::find_if(allowed.begin(), allowed.end(), [&](const OptionSpec& option) { return option.name == word; });
        if (spec == allowed.end())
            throw UsageError("opção desconhecida: " + word);
        // Checked before any value is read, so a repeated flag and a repeated valued option are
        // both refused.
        if (parsed.has(word))
            throw UsageError("a opção " + word + " foi dada duas vezes");
        if (!spec->takesValue) {
            parsed.m_flags.insert(word);
            continue;
        }
        // The option is the last word, so there is no word left to be its value.
        if (i + 1 == words.size())
            throw UsageError("falta o valor de " + word);
        // ++i consumes the value so it is never parsed as an option or an operand: "--titulo
        // --json" gives --titulo the value "--json".
        parsed.m_values.emplace(word, words[++i]);
    }
    return parsed;
}

std::int64_t wholeNumber(std::string_view option, std::string_view text, std::int64_t least, std::int64_t most) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no '+' and no leading space and stops at the first non-digit, so the end
    // check refuses "2x" and "1.5". A 20-digit text sets error, and "-1" parses but fails the
    // range.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < least || value > most)
        throw UsageError(std::string(option) + " quer um número inteiro de " + std::to_string(least) + " a " +
                         std::to_string(most) + ", não \"" + std::string(text) + "\"");
    return value;
}

void expectOperands(const ParsedOptions& options, std::size_t count, std::string_view form) {
    if (options.operands().size() != count)
        throw UsageError("uso: " + std::string(form));
}

} // namespace qelm::cli
