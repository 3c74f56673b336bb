/*
 * Wraps one open registry handle in a movable owner that closes it on destruction, and reads,
 * writes, deletes and lists through the Reg* functions. Every name first passes holdsNul, and each
 * std::string_view is copied into a std::string to get the terminator those functions need. Reads
 * and listings retry with larger buffers whenever a call reports ERROR_MORE_DATA, so callers get
 * whole names and data without sizing anything.
 */
#include <registry/key.h>

#include <algorithm>
#include <utility>

namespace qelm::registry {

namespace {

// The registry functions take names as C strings: a name holding a NUL
// would reach them cut short, naming another key or value.
bool holdsNul(std::string_view name) {
    return name.find('\0') != std::string_view::npos;
}

} // namespace

Key::~Key() {
    close();
}

// The moved-from key keeps handle 0, so its destructor closes nothing, and it reports
// ERROR_INVALID_HANDLE from then on.
Key::Key(Key&& other) noexcept
    : m_handle(std::exchange(other.m_handle, 0)), m_error(std::exchange(other.m_error, ERROR_INVALID_HANDLE)) {}

Key& Key::operator=(Key&& other) noexcept {
    if (this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, 0);
        m_error = std::exchange(other.m_error, ERROR_INVALID_HANDLE);
    }
    return *this;
}

void Key::close() {
    if (m_handle != 0)
        RegCloseKey(m_handle);
    // Zeroed even when already 0, so a second close or the destructor does nothing.
    m_handle = 0;
}

Key Key::open(HKEY parent, std::string_view subKey) {
    if (holdsNul(subKey))
        return Key(0, ERROR_INVALID_PARAMETER);
    HKEY handle = 0;
    // On failure the handle stays 0; the error travels with the key so the caller can read it.
    const LONG error = RegOpenKeyA(parent, std::string(subKey).c_str(), &handle);
    return Key(handle, error);
}

Key Key::create(HKEY parent, std::string_view subKey) {
    if (holdsNul(subKey))
        return Key(0, ERROR_INVALID_PARAMETER);
    HKEY handle = 0;
    const LONG error = RegCreateKeyA(parent, std::string(subKey).c_str(), &handle);
    return Key(handle, error);
}

LONG Key::read(std::string_view name, Value& value) const {
    if (holdsNul(name))
        return ERROR_INVALID_PARAMETER;
    const std::string valueName(name);
    // The value may grow between asking its size and reading it: ask again then.
    for (;;) {
        DWORD size = 0;
        DWORD type = REG_NONE;
        LONG error = RegQueryValueExA(m_handle, valueName.c_str(), nullptr, &type, nullptr, &size);
        if (error != ERROR_SUCCESS)
            return error;
        std::vector<BYTE> data(size);
        error = RegQueryValueExA(m_handle, valueName.c_str(), nullptr, &type, data.data(), &size);
        if (error == ERROR_MORE_DATA)
            continue;
        if (error != ERROR_SUCCESS)
            return error;
        // Shrinks to the bytes actually written, in case the value got smaller between the two
        // queries.
        data.resize(size);
        value = Value{valueName, type, std::move(data)};
        return ERROR_SUCCESS;
    }
}

std::optional<Value> Key::value(std::string_view name) const {
    Value value;
    if (read(name, value) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

std::optional<std::string> Key::text(std::string_view name) const {
    std::optional<Value> found = value(name);
    return found ? std::optional<std::string>(found->asText()) : std::nullopt;
}

std::optional<DWORD> Key::dword(std::string_view name) const {
    std::optional<Value> found = value(name);
    // A value that exists but has no DWORD reading yields nullopt, the same as a missing one.
    return found ? found->asDword() : std::nullopt;
}

LONG Key::write(const Value& value) const {
    if (holdsNul(value.name))
        return ERROR_INVALID_PARAMETER;
    return RegSetValueExA(m_handle, value.name.c_str(), 0, value.type, value.data.data(),
                          static_cast<DWORD>(value.data.size()));
}

LONG Key::setText(std::string_view name, std::string_view text, DWORD type) const {
    return write(Value::text(std::string(name), text, type));
}

LONG Key::setDword(std::string_view name, DWORD number) const {
    return write(Value::dword(std::string(name), number));
}

LONG Key::deleteValue(std::string_view name) const {
    if (holdsNul(name))
        return ERROR_INVALID_PARAMETER;
    return RegDeleteValueA(m_handle, std::string(name).c_str());
}

std::vector<std::string> Key::subKeys() const {
    std::vector<std::string> names;
    // Starts at 256 bytes and doubles on ERROR_MORE_DATA, retrying the same index; any other
    // result, the end of the list included, ends the walk with the names gathered so far.
    std::vector<char> buffer(256);
    for (DWORD index = 0;;) {
        const LONG error = RegEnumKeyA(m_handle, index, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (error == ERROR_MORE_DATA) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != ERROR_SUCCESS)
            return names;
        names.emplace_back(buffer.data());
        ++index;
    }
}

std::vector<Value> Key::values() const {
    std::vector<Value> values;
    std::vector<char> name(256);
    std::vector<BYTE> data(1024);
    for (DWORD index = 0;;) {
        auto nameSize = static_cast<DWORD>(name.size());
        auto dataSize = static_cast<DWORD>(data.size());
        DWORD type = REG_NONE;
        const LONG error =
            RegEnumValueA(m_handle, index, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
        if (error == ERROR_MORE_DATA) {
            // Either buffer may be the short one; the data size needed is told.
            name.resize(name.size() * 2);
            // The name buffer doubles on every retry while data grows to the size told; when only
            // the name was short, dataSize still holds the buffer's own size, so data keeps its
            // size.
            data.resize(std::max<std::size_t>(data.size(), dataSize));
            continue;
        }
        if (error != ERROR_SUCCESS)
            return values;
        values.push_back(
            Value{std::string(name.data(), nameSize), type, std::vector<BYTE>(data.begin(), data.begin() + dataSize)});
        ++index;
    }
}

LONG Key::deleteSubKey(std::string_view subKey) const {
    if (holdsNul(subKey))
        return ERROR_INVALID_PARAMETER;
    return RegDeleteKeyA(m_handle, std::string(subKey).c_str());
}

LONG Key::deleteTree(std::string_view subKey) const {
    if (holdsNul(subKey))
        return ERROR_INVALID_PARAMETER;
    const std::string path(subKey);
    // A path naming a key below this one goes straight to RegDeleteTreeA; an empty path, or one of
    // only backslashes, means this key itself.
    if (!splitKeyPath(path).empty())
        return RegDeleteTreeA(m_handle, path.c_str());
    if (isRoot(m_handle))
        return ERROR_ACCESS_DENIED;
    // With no sub-key the tree call empties this key but keeps it; the empty-name delete then
    // removes the key itself, now without sub-keys.
    if (LONG error = RegDeleteTreeA(m_handle, nullptr); error != ERROR_SUCCESS)
        return error;
    return RegDeleteKeyA(m_handle, "");
}

LONG Key::flush() const {
    return RegFlushKey(m_handle);
}

} // namespace qelm::registry
