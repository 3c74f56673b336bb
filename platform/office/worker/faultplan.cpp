/*
 * Turns a fault setting such as "hang-after:3" into a FaultPlan with only that kind's count set,
 * refusing text without a colon, with an unknown kind, or with a count that is not a whole
 * non-negative number.
 */
#include "faultplan.h"

#include <charconv>

namespace qelm::office::worker {

std::optional<FaultPlan> FaultPlan::parse(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const std::string kind = text.substr(0, colon);
    int count = -1;
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    // Every byte after the colon must be read: "die-after:3x" stops early, and "die-after:-1" is
    // caught by count < 0.
    const auto [end, error] = std::from_chars(first, last, count);
    if (error != std::errc() || end != last || first == last || count < 0)
        return std::nullopt;
    FaultPlan plan;
    if (kind == "die-after")
        plan.dieAfter = count;
    else if (kind == "hang-after")
        plan.hangAfter = count;
    else
        return std::nullopt;
    return plan;
}

} // namespace qelm::office::worker
