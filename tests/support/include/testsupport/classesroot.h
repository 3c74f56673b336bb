#pragma once

// What a registration left under HKEY_CLASSES_ROOT, read through the registry
// API as the component runtime reads it.

#include <registry/registry.h>

#include <string>

namespace qelm::testing {

// A text value of the key (its default value when name is empty), or "<missing>".
inline std::string classesRootValue(const std::string& path, const char* name = "") {
    namespace reg = qelm::registry;
    reg::HKEY key = 0;
    if (reg::RegOpenKeyA(reg::HKEY_CLASSES_ROOT, path.c_str(), &key) != reg::ERROR_SUCCESS)
        return "<missing>";
    char data[1024] = {};
    reg::DWORD size = sizeof data - 1;
    reg::LONG result = reg::RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<reg::BYTE*>(data), &size);
    reg::RegCloseKey(key);
    return result == reg::ERROR_SUCCESS ? std::string(data) : "<missing>";
}

} // namespace qelm::testing
