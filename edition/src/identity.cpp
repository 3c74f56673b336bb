/*
 * Validates, reads, writes and formats an edition's identity (title, number, reference month and
 * publication date), which a catalogue stores as a single row of the edicao table. The text checks
 * build on each other: isCalendarDate applies isReferenceMonth to its first seven characters, and
 * checkIdentity applies both before writeIdentity replaces the table's contents. readIdentity
 * gives nullopt when the table is missing or has no rows, and reads Null texts as empty strings.
 * identityText and monthName render Portuguese display text, falling back to the stored text when
 * it is not in the expected form, and isEarlier orders identities by reference month and then by
 * number.
 */
#include <edition/identity.h>

#include <edition/cataloguefile.h>
#include <edition/error.h>

#include <array>
#include <charconv>
#include <ctime>

namespace qelm::edition {

namespace {

// Digits are checked first because from_chars on an int would also accept a leading '-'.
bool allDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Each caller passes text already checked by allDigits and at most four characters long, so the
// value always fits an int.
int number(std::string_view digits) {
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

int daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month must be 1 to 12; callers only reach here after isReferenceMonth has checked that.
    return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

std::string optionalText(const sqlite::Statement& row, int column) {
    return row.isNull(column) ? std::string() : row.columnText(column);
}

} // namespace

bool isReferenceMonth(std::string_view text) {
    // Exactly "AAAA-MM": "2026-05" passes, while "2026-5" fails on its size and "2026/05" fails on
    // the separator.
    if (text.size() != 7 || text[4] != '-' || !allDigits(text.substr(0, 4)) || !allDigits(text.substr(5, 2)))
        return false;
    const int year = number(text.substr(0, 4));
    const int month = number(text.substr(5, 2));
    // The year has a floor of 1900 but no ceiling; "2026-13" and "2026-00" fail on the month.
    return year >= 1900 && month >= 1 && month <= 12;
}

bool isCalendarDate(std::string_view text) {
    if (text.size() != 10 || text[7] != '-' || !isReferenceMonth(text.substr(0, 7)) || !allDigits(text.substr(8, 2)))
        return false;
    const int day = number(text.substr(8, 2));
    // The day is bounded by its own month: "2024-02-29" is accepted, but "2023-02-29" fails
    // because daysInMonth gives 28.
    return day >= 1 && day <= daysInMonth(number(text.substr(0, 4)), number(text.substr(5, 2)));
}

std::int64_t parseEditionNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Together these refuse "", "+3", "0", "12a" and twenty-digit values, which from_chars reports
    // as out of range instead of wrapping.
    if (!allDigits(text) || ec != std::errc() || end != text.data() + text.size() || value < 1)
        throw EditionError("o número da edição deve ser um número inteiro a partir de 1, não \"" + std::string(text) +
                           "\"");
    return value;
}

void checkIdentity(const Identity& identity) {
    // numero is checked again here because an Identity can be built in code without passing
    // through parseEditionNumber.
    if (identity.numero < 1)
        throw EditionError("o número da edição deve ser um número inteiro a partir de 1, não " +
                           std::to_string(identity.numero));
    if (!isReferenceMonth(identity.referencia))
        throw EditionError("o mês de referência deve ser um mês AAAA-MM, como 2026-05, não \"" + identity.referencia +
                           "\"");
    if (!isCalendarDate(identity.publicacao))
        throw EditionError("a data de publicação deve ser uma data AAAA-MM-DD, como 2026-06-02, não \"" +
                           identity.publicacao + "\"");
}

std::optional<Identity> readIdentity(sqlite::Connection& db) {
    // A catalogue without an edicao table simply has no identity, which is not an error.
    if (!hasTable(db, "edicao"))
        return std::nullopt;
    sqlite::Statement row;
    // A prepare failure here means the table exists but lacks one of the four columns.
    if (db.prepare("SELECT titulo, numero, referencia, publicacao FROM edicao ORDER BY rowid LIMIT 1", row) !=
        SQLITE_OK)
        throw EditionError("a tabela edicao de " + db.file().string() +
                           " não tem as colunas titulo, numero, referencia e publicacao: " + db.errorMessage());
    // Only the first stored row counts, and an empty table is treated like a missing one.
    if (!step(db, row))
        return std::nullopt;
    Identity identity;
    identity.titulo = optionalText(row, 0);
    identity.numero = row.columnInt64(1);
    identity.referencia = optionalText(row, 2);
    identity.publicacao = optionalText(row, 3);
    return identity;
}

void writeIdentity(sqlite::Connection& db, const Identity& identity) {
    checkIdentity(identity);
    // The create, delete and insert run under one savepoint, which is released only after the
    // insert has stepped.
    Savepoint savepoint(db);
    execute(db, "CREATE TABLE IF NOT EXISTS edicao (titulo TEXT, numero INTEGER, referencia TEXT, publicacao TEXT)");
    // Clearing the table first keeps it to a single row, the one readIdentity will read back.
    execute(db, "DELETE FROM edicao");
    sqlite::Statement insert =
        prepare(db, "INSERT INTO edicao (titulo, numero, referencia, publicacao) VALUES (?, ?, ?, ?)");
    insert.bindText(1, identity.titulo);
    insert.bindInt64(2, identity.numero);
    insert.bindText(3, identity.referencia);
    insert.bindText(4, identity.publicacao);
    step(db, insert);
    savepoint.release();
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The date is taken in the local time zone, not UTC; localtime_r writes into the caller's
    // struct.
    localtime_r(&now, &local);
    // "AAAA-MM-DD" needs 10 characters plus the terminator, so 16 is enough.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string monthName(std::string_view referencia) {
    static constexpr std::array<std::string_view, 12> kMonths = {"janeiro",  "fevereiro", "março",    "abril",
                                                                 "maio",     "junho",     "julho",    "agosto",
                                                                 "setembro", "outubro",   "novembro", "dezembro"};
    // Text that is not a valid month comes back unchanged.
    if (!isReferenceMonth(referencia))
        return std::string(referencia);
    // "2026-05" gives "maio de 2026".
    return std::string(kMonths[static_cast<std::size_t>(number(referencia.substr(5, 2)) - 1)]) + " de " +
           std::string(referencia.substr(0, 4));
}

std::string identityText(const std::optional<Identity>& identity) {
    if (!identity)
        return std::string(kNoEdition);
    // The title and the em dash appear only when a title is present.
    std::string text = identity->titulo.empty() ? std::string() : identity->titulo + " — ";
    text += "edição " + std::to_string(identity->numero) + ", preços de " + monthName(identity->referencia);
    const std::string& date = identity->publicacao;
    // "2026-06-02" is shown as "02/06/2026"; any other non-empty text is shown as stored, and an
    // empty date is left out.
    if (isCalendarDate(date))
        text += ", publicada em " + date.substr(8, 2) + "/" + date.substr(5, 2) + "/" + date.substr(0, 4);
    else if (!date.empty())
        text += ", publicada em " + date;
    return text;
}

bool isEarlier(const Identity& a, const Identity& b) {
    // Because the months are fixed-width "AAAA-MM" text, string order is calendar order; equal
    // months fall back to the edition number.
    if (a.referencia != b.referencia)
        return a.referencia < b.referencia;
    return a.numero < b.numero;
}

} // namespace qelm::edition
