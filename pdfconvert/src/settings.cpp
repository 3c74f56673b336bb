#include "settings.h"

#include <registry/key.h>
#include <shell/folders.h>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace qelm::kestrin {

namespace {

constexpr const char* kDefaultPassword = "tavrok";
constexpr std::chrono::milliseconds kDefaultLogWait = std::chrono::seconds(120);

std::optional<std::chrono::milliseconds> secondsOf(const registry::Key& key) {
    const std::optional<registry::Value> value = key.value(kLogWaitValue);
    if (!value)
        return std::nullopt;
    double seconds = 0;
    if (value->type == registry::REG_DWORD) {
        seconds = value->asDword().value_or(0);
    } else {
        const std::string text = value->asText();
        char* end = nullptr;
        seconds = std::strtod(text.c_str(), &end);
        if (text.empty() || !end || *end != '\0')
            return std::nullopt;
    }
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > 24 * 3600)
        return std::nullopt;
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
}

std::string withSeparator(std::string folder) {
    if (folder.empty() || folder.back() != shell::kDirSep)
        folder += shell::kDirSep;
    return folder;
}

} // namespace

ConverterSettings ConverterSettings::read() {
    ConverterSettings settings;
    const registry::Key key = registry::Key::open(registry::HKEY_LOCAL_MACHINE, kSettingsKey);
    const auto text = [&](const char* name) -> std::optional<std::string> {
        if (!key.isOpen())
            return std::nullopt;
        std::optional<std::string> value = key.text(name);
        return value && !value->empty() ? value : std::nullopt;
    };
    settings.password = text(kPasswordValue).value_or(kDefaultPassword);
    settings.destinationRoot =
        withSeparator(text(kRootValue).value_or((shell::rootFolder() / "I" / "arvore").string()));
    settings.logWait = key.isOpen() ? secondsOf(key).value_or(kDefaultLogWait) : kDefaultLogWait;
    return settings;
}

} // namespace qelm::kestrin
