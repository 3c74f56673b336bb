// The registry methods: thin wrappers over the registry functions, every
// failure swallowed. Return codes are looked at only where a read decides
// between its data and the empty text.

#include "clsdboleclass.h"

#include <com/errorinfo.h>
#include <registry/registry.h>
#include <routines/registryread.h>

#include <cstring>

namespace qelm::halvik {

namespace reg = qelm::registry;
using routines::decodeRegistryData;
using routines::kRegistryBuffer;

namespace {

// A key that fails to open stays this invalid handle, and the calls on it fail.
constexpr reg::HKEY kNoKey = 0;

// A byte view of the string's own storage, so the registry calls write straight into the buffer.
reg::BYTE* bytes(std::string& buffer) {
    return reinterpret_cast<reg::BYTE*>(buffer.data());
}

// A new buffer of 2048 blanks for each read, so an earlier read's text never shows through a later
// one.
std::string blanks() {
    return std::string(kRegistryBuffer, ' ');
}

} // namespace

// The whole read, including the choice between the data and the empty text, is done by
// readRegistryText.
HRESULT Clsdbole::ReadRegistry(std::int32_t Group, std::string Section, std::string key, std::string* result) {
    return com::guard([&] { *result = routines::readRegistryText(Group, Section, key); });
}

HRESULT Clsdbole::WriteRegistry(std::int32_t Group, std::string Section, std::string key, InTypes ValType,
                                Variant Value) {
    return com::guard([&] {
        reg::HKEY handle = kNoKey;
        // Creates or opens the key without checking the result: on failure the handle stays kNoKey
        // and the writes below fail unseen.
        reg::RegCreateKeyA(Group, Section.c_str(), &handle);
        if (ValType == ValDWord) {
            std::int32_t number = 0;
            // A value that cannot be read as a Long is written as 0 instead of raising an error.
            try {
                number = Value.toLong();
            } catch (const std::exception&) {
                number = 0;
            }
            // Stored low byte first: 258 becomes the bytes 2, 1, 0, 0, and -1 becomes four bytes
            // of 255.
            const std::uint32_t bits = static_cast<std::uint32_t>(number);
            const reg::BYTE data[4] = {reg::BYTE(bits), reg::BYTE(bits >> 8), reg::BYTE(bits >> 16),
                                       reg::BYTE(bits >> 24)};
            reg::RegSetValueExA(handle, key.c_str(), 0, reg::REG_DWORD, data, sizeof data);
        } else {
            std::string text;
            try {
                text = Value.toString();
            } catch (const std::exception&) {
                text.clear();
            }
            // The size counts the terminating NUL along with the text's bytes, so an empty text is
            // written as one byte.
            reg::RegSetValueExA(handle, key.c_str(), 0, reg::REG_SZ, reinterpret_cast<const reg::BYTE*>(text.c_str()),
                                static_cast<reg::DWORD>(text.size() + 1));
        }
        reg::RegFlushKey(handle);
        reg::RegCloseKey(handle);
    });
}

HRESULT Clsdbole::ReadRegistryGetSubkey(std::int32_t Group, std::string Section, std::int32_t* Idx,
                                        std::string* result) {
    return com::guard([&] {
        reg::HKEY handle = kNoKey;
        reg::RegOpenKeyA(Group, Section.c_str(), &handle);
        std::string name = blanks();
        // The index picks a subkey in enumeration order. Any failure, such as an index past the
        // last subkey, gives the empty text. On success the name is cut at its first NUL, or kept
        // whole if the buffer holds none.
        reg::LONG status = reg::RegEnumKeyA(handle, static_cast<reg::DWORD>(*Idx), name.data(), kRegistryBuffer);
        *result = status == reg::ERROR_SUCCESS ? name.substr(0, name.find('\0')) : std::string();
        reg::RegCloseKey(handle);
    });
}

HRESULT Clsdbole::ReadRegistryGetAll(std::int32_t Group, std::string Section, std::int32_t* Idx, Variant* result) {
    return com::guard([&] {
        reg::HKEY handle = kNoKey;
        reg::RegOpenKeyA(Group, Section.c_str(), &handle);
        std::string name = blanks();
        std::string data = blanks();
        // Both go in as the buffers' capacities and come back as the name's character count and
        // the data's byte count.
        reg::DWORD nameLength = kRegistryBuffer;
        reg::DWORD dataSize = kRegistryBuffer;
        reg::DWORD type = 0;
        reg::LONG status = reg::RegEnumValueA(handle, static_cast<reg::DWORD>(*Idx), name.data(), &nameLength, nullptr,
                                              &type, bytes(data), &dataSize);
        std::int32_t shownType = 0;
        // On failure the array holds type 0, a name of 2048 blanks and empty data; only a
        // successful read trims the name.
        std::string shownName = blanks();
        std::string shownData;
        if (status == reg::ERROR_SUCCESS) {
            shownType = static_cast<std::int32_t>(type);
            shownName = name.substr(0, nameLength);
            // A value without data has no text to cut: its data stays empty.
            shownData = decodeRegistryData(type, data, dataSize).value_or(std::string());
        }
        reg::RegCloseKey(handle);
        *result = Variant(com::VariantArray::fromList({shownType, shownName, shownData}));
    });
}

// Opens the group itself, using an empty subpath with full access, and deletes Section beneath it.
// Every failure is ignored and the result is emptied.
HRESULT Clsdbole::DeleteSubkey(std::int32_t Group, std::string Section, std::string* result) {
    return com::guard([&] {
        reg::HKEY handle = kNoKey;
        reg::RegOpenKeyExA(Group, "", 0, reg::KEY_ALL_ACCESS, &handle);
        reg::RegDeleteKeyA(handle, Section.c_str());
        reg::RegCloseKey(handle);
        result->clear();
    });
}

// Deletes one value under Section, ignoring every return code, and empties the result.
HRESULT Clsdbole::DeleteValue(std::int32_t Group, std::string Section, std::string key, std::string* result) {
    return com::guard([&] {
        reg::HKEY handle = kNoKey;
        reg::RegOpenKeyA(Group, Section.c_str(), &handle);
        reg::RegDeleteValueA(handle, key.c_str());
        reg::RegCloseKey(handle);
        result->clear();
    });
}

} // namespace qelm::halvik
