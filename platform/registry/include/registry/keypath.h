#pragma once

// Key paths as people and scripts write them: a root name ("HKLM" or
// "HKEY_LOCAL_MACHINE", any letter case) and key names separated by "\".

#include <registry/registry.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::registry {

// The deepest a key may lie below its root, in key names: the registry
// functions refuse a longer path (ERROR_INVALID_PARAMETER), so every walk of
// a tree stays bounded.
inline constexpr std::size_t kMaxKeyDepth = 512;

// "HKCR", "HKCU", "HKLM", "HKU", "HKCC" or a full root name, without regard to case.
std::optional<HKEY> rootFromName(std::string_view name);
// "HKEY_LOCAL_MACHINE" for its handle; empty for a handle that is no root.
std::string_view rootName(HKEY root);
bool isRoot(HKEY key);

// The key names of a "\"-separated path; empty names (a leading, trailing or
// doubled separator) are dropped, as the registry functions ignore them.
std::vector<std::string> splitKeyPath(std::string_view path);
std::string joinKeyPath(const std::vector<std::string>& names);

struct KeyPath {
    HKEY root = 0;
    std::string subKey; // normalised: names joined by one "\", no leading or trailing one

    // "HKEY_LOCAL_MACHINE\SOFTWARE\X"
    std::string text() const;
    KeyPath child(std::string_view name) const;
};

// "HKLM\SOFTWARE\X" → {HKEY_LOCAL_MACHINE, "SOFTWARE\X"}; nullopt when the
// path does not start with a root name.
std::optional<KeyPath> parseKeyPath(std::string_view path);

} // namespace qelm::registry
