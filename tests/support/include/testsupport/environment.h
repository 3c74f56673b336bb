#pragma once

// This process's environment with some variables set or taken out, as the
// "NAME=value" entries a program is started with.

#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace qelm::testing {

// A value of nullopt takes the variable out.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

inline std::vector<std::string> environmentWith(const EnvironmentChanges& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!changes.count(text.substr(0, text.find('='))))
            entries.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (value)
            entries.push_back(name + "=" + *value);
    }
    return entries;
}

// The pointers execve and posix_spawn take, ending in a null one; valid while texts lives.
inline std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace qelm::testing
