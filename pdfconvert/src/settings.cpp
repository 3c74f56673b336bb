/*
 * Builds ConverterSettings from one machine-wide registry key. Each value passes through a parser
 * that rejects anything unusable, so that value's default applies instead. A key that does not
 * open yields every default.
 */
#include "settings.h"

#include <registry/key.h>
#include <shell/folders.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <thread>

namespace qelm::kestrin {

namespace {

constexpr const char* kDefaultPassword = "tavrok";
constexpr std::chrono::milliseconds kDefaultLogWait = std::chrono::seconds(120);

// A number from a REG_DWORD or from text; nothing for anything else.
std::optional<double> numberOf(const registry::Key& key, const char* name) {
    if (!key.isOpen())
        return std::nullopt;
    const std::optional<registry::Value> value = key.value(name);
    if (!value)
        return std::nullopt;
    if (value->type == registry::REG_DWORD)
        return value->asDword().has_value() ? std::optional<double>(*value->asDword()) : std::nullopt;
    const std::string text = value->asText();
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // Empty text is refused explicitly, since strtod would stop at its first character and pass
    // the end check; trailing text fails too, so "120" gives 120 but "120s" gives nothing.
    if (text.empty() || !end || *end != '\0' || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<std::chrono::milliseconds> secondsOf(const registry::Key& key) {
    const std::optional<double> seconds = numberOf(key, kLogWaitValue);
    // Zero, a negative wait or more than a day falls back to the default wait.
    if (!seconds || *seconds <= 0 || *seconds > 24 * 3600)
        return std::nullopt;
    // Rounds up to whole milliseconds: 1.2345 s gives 1234.5, then 1235 ms.
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(*seconds * 1000)));
}

int processors() {
    const unsigned count = std::thread::hardware_concurrency();
    // hardware_concurrency may report 0 when unknown; that counts as one processor, and larger
    // counts are capped at kMostWorkers.
    return count == 0 ? 1 : static_cast<int>(std::min<unsigned>(count, kMostWorkers));
}

std::optional<int> workersOf(const registry::Key& key) {
    const std::optional<double> workers = numberOf(key, kWorkersValue);
    // Only whole numbers from 1 to kMostWorkers count: 2.5 or 65 fall back to the processor count.
    if (!workers || *workers < 1 || *workers > kMostWorkers || *workers != std::floor(*workers))
        return std::nullopt;
    return static_cast<int>(*workers);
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
        // An empty text counts as unset, so the default applies.
        return value && !value->empty() ? value : std::nullopt;
    };
    settings.password = text(kPasswordValue).value_or(kDefaultPassword);
    settings.destinationRoot =
        withSeparator(text(kRootValue).value_or((shell::rootFolder() / "I" / "arvore").string()));
    settings.logWait = secondsOf(key).value_or(kDefaultLogWait);
    settings.workers = workersOf(key).value_or(processors());
    return settings;
}

} // namespace qelm::kestrin
