/*
 * Reads an edition's identity from a catalogue database, and compares, names and checks
 * identities. readEdition looks for the table before it queries it, so a catalogue without one
 * gives nullopt rather than an error. identityFault checks only the shape of referencia and the
 * sign of numero.
 */
#include <update/edition.h>

#include <sqlite/connection.h>

#include <cctype>
#include <stdexcept>
#include <tuple>

namespace qelm::update {

namespace {

// True when count digits start at from; a text that is too short fails instead of being read past
// its end.
bool digitsAt(const std::string& text, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
        if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// Checks only the shape (four digits, a dash, two digits), so a month of 13 still passes.
bool isMonth(const std::string& text) {
    return text.size() == 7 && digitsAt(text, 0, 4) && text[4] == '-' && digitsAt(text, 5, 2);
}

} // namespace

// Compares referencia as text first, which orders correctly because its width is fixed, then
// numero. With the same referencia, numero 2 is newer than 1; a greater referencia wins whatever
// the numbers are.
bool isNewer(const Edition& candidate, const Edition& installed) {
    return std::tie(candidate.referencia, candidate.numero) > std::tie(installed.referencia, installed.numero);
}

std::string describe(const Edition& edition) {
    return edition.referencia + " nº " + std::to_string(edition.numero);
}

std::string folderName(const Edition& edition) {
    return edition.referencia + "-" + std::to_string(edition.numero);
}

std::string identityFault(const Edition& edition) {
    if (!isMonth(edition.referencia))
        return "a referência \"" + edition.referencia + "\" não é AAAA-MM";
    if (edition.numero < 1)
        return "o número da edição deve ser positivo";
    return {};
}

std::optional<Edition> readEdition(const std::filesystem::path& catalogue) {
    sqlite::Connection db;
    // NOFOLLOW refuses a catalogue path that is itself a symbolic link.
    if (db.open(catalogue, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW) != SQLITE_OK)
        throw std::runtime_error(db.errorText());
    sqlite::Statement table;
    if (db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'edicao'", table) != SQLITE_OK)
        throw std::runtime_error(db.errorText());
    // SQLITE_DONE here means no table named edicao, which is an ordinary nullopt, not an error.
    const int found = table.step();
    if (found == SQLITE_DONE)
        return std::nullopt;
    if (found != SQLITE_ROW)
        throw std::runtime_error(db.errorText());
    sqlite::Statement row;
    if (db.prepare("SELECT titulo, numero, referencia, publicacao FROM edicao LIMIT 1", row) != SQLITE_OK)
        throw std::runtime_error(db.errorText());
    const int status = row.step();
    if (status == SQLITE_DONE)
        return std::nullopt;
    if (status != SQLITE_ROW)
        throw std::runtime_error(db.errorText());
    Edition edition;
    edition.titulo = row.columnText(0);
    edition.numero = row.columnInt64(1);
    edition.referencia = row.columnText(2);
    edition.publicacao = row.columnText(3);
    return edition;
}

} // namespace qelm::update
