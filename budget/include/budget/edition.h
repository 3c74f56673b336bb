#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qelm::budget {

// The edition of the catalogue a price came from, as the catalogue's table `edicao` names it
// (all empty when the catalogue has no such table).
struct Edition {
    std::string title;                  // titulo
    std::optional<std::int64_t> number; // numero
    std::string reference;              // referencia, "AAAA-MM"
    std::string published;              // publicacao

    [[nodiscard]] bool isKnown() const { return number.has_value() || !reference.empty() || !title.empty(); }
    // "edição 2 (2026-07)", "edição 2026-07", "edição 2", or "edição não informada".
    [[nodiscard]] std::string label() const;

    friend bool operator==(const Edition&, const Edition&) = default;
};

} // namespace qelm::budget
