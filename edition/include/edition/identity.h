#pragma once

// The edition a catalogue file belongs to: the one row of its table `edicao`.

#include <sqlite/connection.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qelm::edition {

struct Identity {
    std::string titulo;      // the catalogue's title; may be empty
    std::int64_t numero = 0; // edition number, from 1
    std::string referencia;  // the month the prices refer to, "AAAA-MM"
    std::string publicacao;  // publication date, "AAAA-MM-DD"

    bool operator==(const Identity&) const = default;
};

// What a reader sees for a file without identity.
inline constexpr std::string_view kNoEdition = "edição não informada";

// The identity stored in the catalogue, or nothing when it has no table `edicao` or the
// table is empty. Throws EditionError when the table lacks a column or the file cannot be read.
std::optional<Identity> readIdentity(sqlite::Connection& db);

// Replaces the identity stored in the catalogue (the table is made when missing), after
// checking it (checkIdentity). Runs in a savepoint of its own. Throws EditionError.
void writeIdentity(sqlite::Connection& db, const Identity& identity);

// Throws EditionError, in Portuguese, unless numero is positive, referencia a real month
// "AAAA-MM" and publicacao a real date "AAAA-MM-DD" (years 1900 to 9999).
void checkIdentity(const Identity& identity);

// The edition number of a command-line argument: digits only, from 1. Throws EditionError.
std::int64_t parseEditionNumber(std::string_view text);
bool isReferenceMonth(std::string_view text);
bool isCalendarDate(std::string_view text);

// Today's date in the machine's time zone, "AAAA-MM-DD".
std::string today();

// One line for a reader: "Título — edição 2, preços de maio de 2026, publicada em 02/06/2026",
// without the title when it is empty, or "edição não informada".
std::string identityText(const std::optional<Identity>& identity);
// "maio de 2026" for "2026-05"; the text as it is when it is no month.
std::string monthName(std::string_view referencia);

// Whether a is an earlier edition than b: by reference month, then by number.
bool isEarlier(const Identity& a, const Identity& b);

} // namespace qelm::edition
