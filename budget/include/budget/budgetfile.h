#pragma once

// The budget file (".orcamento"): JSON, versioned; docs/budget.md describes it.

#include <budget/budget.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qelm::budget {

inline constexpr int kFileVersion = 1;
// A file larger than this is refused before it is read.
inline constexpr std::uintmax_t kMaxFileBytes = 32u << 20;

// What a file was when it was read or written, so that a save can tell whether another
// program (or window) wrote it meanwhile.
struct FileStamp {
    std::uintmax_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uintmax_t inode = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The file's text for a budget.
std::string budgetJson(const Budget& budget);
// A budget from a file's text; throws BudgetError saying what is wrong ("o arquivo ... está
// danificado ...", "... versão mais nova ...", a limit, an item that does not fit).
Budget parseBudget(std::string_view text);

// Reads a file; stamp receives what the file was. Errors name the file.
Budget loadBudget(const std::filesystem::path& file, FileStamp* stamp = nullptr);
// Writes the file beside it and renames it into place, so that a failure leaves the file
// as it was. With expected, a file that is no longer what it was when read or last saved
// is left alone and BudgetError says so. Returns the new file's stamp.
FileStamp saveBudget(const Budget& budget, const std::filesystem::path& file,
                     const std::optional<FileStamp>& expected = std::nullopt);

} // namespace qelm::budget
