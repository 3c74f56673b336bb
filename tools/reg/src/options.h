#pragma once

// The command line of the reg tool, as the Windows tool takes it: options
// start with "/" or "-", in any letter case, in any order after the key.

#include <optional>
#include <string>
#include <vector>

namespace qelm::regtool {

enum class Command { Query, Add, Delete, Export, Import, Help };

struct Options {
    Command command = Command::Help;
    std::string commandName; // as typed, for messages
    std::string key;
    std::string file;
    std::optional<std::string> valueName; // /v NAME, or "" for /ve
    bool allValues = false;               // /va
    bool recursive = false;               // /s of query
    std::optional<std::string> type;      // /t
    std::optional<std::string> data;      // /d
    std::string separator = "\\0";        // /s of add, between REG_MULTI_SZ parts
    bool force = false;                   // /f, /y
    bool help = false;                    // /?
};

// nullopt with error set when the command line is not one the tool takes.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
// What /? prints: for one command, or the list of commands.
std::string usage(Command command);

} // namespace qelm::regtool
