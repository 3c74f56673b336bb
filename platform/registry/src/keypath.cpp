/*
 * Converts between text and registry key paths. Predefined roots are matched by full or short
 * name, ignoring ASCII case, and sub-key paths are split on backslashes or joined with them.
 * parseKeyPath normalizes what it reads through splitKeyPath and joinKeyPath, so empty segments
 * never reach a KeyPath.
 */
#include <registry/keypath.h>

#include <text/lettercase.h>

namespace qelm::registry {

namespace {

struct RootNames {
    HKEY handle;
    std::string_view name;
    std::string_view shortName;
};

// An empty short name means the root has only its full name; rootFromName skips it so that an
// empty string matches no root.
constexpr RootNames kRootNames[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", "HKCR"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "HKCU"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", "HKLM"},
    {HKEY_USERS, "HKEY_USERS", "HKU"},
    {HKEY_PERFORMANCE_DATA, "HKEY_PERFORMANCE_DATA", ""},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG", "HKCC"},
    {HKEY_DYN_DATA, "HKEY_DYN_DATA", ""},
};

} // namespace

std::optional<HKEY> rootFromName(std::string_view name) {
    for (const RootNames& root : kRootNames)
        if (text::equalsIgnoringAsciiCase(name, root.name) ||
            (!root.shortName.empty() && text::equalsIgnoringAsciiCase(name, root.shortName)))
            return root.handle;
    return std::nullopt;
}

std::string_view rootName(HKEY root) {
    for (const RootNames& entry : kRootNames)
        if (entry.handle == root)
            return entry.name;
    return {};
}

bool isRoot(HKEY key) {
    return !rootName(key).empty();
}

std::vector<std::string> splitKeyPath(std::string_view path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::string joinKeyPath(const std::vector<std::string>& names) {
    std::string path;
    for (const std::string& name : names) {
        if (!path.empty())
            path += '\\';
        path += name;
    }
    return path;
}

std::string KeyPath::text() const {
    std::string path(rootName(root));
    if (!subKey.empty())
        path += '\\' + subKey;
    return path;
}

KeyPath KeyPath::child(std::string_view name) const {
    KeyPath path{root, subKey};
    if (!path.subKey.empty())
        path.subKey += '\\';
    path.subKey += name;
    return path;
}

std::optional<KeyPath> parseKeyPath(std::string_view path) {
    const std::size_t separator = path.find('\\');
    // With no backslash, substr up to npos takes the whole text as the root name, as with HKLM
    // alone.
    const std::optional<HKEY> root = rootFromName(path.substr(0, separator));
    if (!root)
        return std::nullopt;
    KeyPath parsed{*root, {}};
    if (separator != std::string_view::npos)
        parsed.subKey = joinKeyPath(splitKeyPath(path.substr(separator + 1)));
    return parsed;
}

} // namespace qelm::registry
