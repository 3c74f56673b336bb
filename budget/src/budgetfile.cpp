/*
 * Reads and writes budgets as JSON text. budgetJson builds an ordered object with a format tag, a
 * version, canonical decimal strings and the edition and item lists. parseBudget checks nesting
 * depth, format, version, date, rate, list sizes and every edition and item before handing the
 * parts to Budget::fromParts. The field readers throw the local Damaged error, which parseBudget
 * turns into a BudgetError saying the file is damaged, and loadBudget adds the file name.
 * loadBudget records a stat stamp before reading; saveBudget writes a synced temporary file,
 * compares the target's stamp with the expected one, renames over the target and returns the new
 * stamp for the next save.
 */
#include <budget/budgetfile.h>

#include <budget/error.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qelm::budget {

namespace {

using Json = nlohmann::ordered_json;

// Written as "formato" on save and required on read; a document whose "formato" differs is
// rejected before any other field is looked at.
constexpr const char* kFormat = "orcamento-qelm";
// Budgets are flat: an object of lists of objects. Deeper nesting is no budget.
constexpr int kMaxDepth = 3;

// Raised only by the helpers below, all of which run inside parseBudget's try block, so it is
// always rewrapped as a BudgetError there.
class Damaged final : public std::runtime_error {
public:
    explicit Damaged(const std::string& why) : std::runtime_error(why) {}
};

// Returns the value whatever its type, null included; callers check the type themselves. Only a
// missing key throws.
const Json& member(const Json& object, const char* key, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end())
        throw Damaged(where + " não tem \"" + key + "\"");
    return *found;
}

// Null and a missing key count alike: with optional set they give an empty string, otherwise
// Damaged. A value of another type, such as 5, is an error even when optional.
std::string text(const Json& object, const char* key, const std::string& where, bool optional = false) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        if (optional)
            return {};
        throw Damaged(where + " não tem \"" + key + "\"");
    }
    if (!found->is_string())
        throw Damaged("\"" + std::string(key) + "\" em " + where + " não é texto");
    return found->get<std::string>();
}

// Decimals are stored as canonical strings, not JSON numbers, so they read back exactly; with
// places 2, "12.5" reads as 1250. The quoted value in the message is cut to 40 bytes.
std::int64_t decimal(const Json& object, const char* key, int places, std::int64_t max, const std::string& where) {
    const std::string value = text(object, key, where);
    const std::optional<std::int64_t> read = readCanonicalDecimal(value, places, max);
    if (!read)
        throw Damaged("\"" + std::string(key) + "\" em " + where + " não é um número válido: \"" + value.substr(0, 40) +
                      "\"");
    return *read;
}

// Only a JSON integer in [0, max] passes; a float such as 3.0 fails is_number_integer and is
// rejected.
std::int64_t whole(const Json& object, const char* key, std::int64_t max, const std::string& where) {
    const Json& value = member(object, key, where);
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > max)
        throw Damaged("\"" + std::string(key) + "\" em " + where + " não é um número inteiro de 0 a " +
                      std::to_string(max));
    return value.get<std::int64_t>();
}

// Every text field may be absent or null; "numero" may be absent or null, leaving number unset,
// but any other value must be an integer.
Edition readEditionObject(const Json& value, const std::string& where) {
    if (!value.is_object())
        throw Damaged(where + " não é um objeto");
    Edition edition;
    edition.title = text(value, "titulo", where, true);
    edition.reference = text(value, "referencia", where, true);
    edition.published = text(value, "publicacao", where, true);
    if (const auto number = value.find("numero"); number != value.end() && !number->is_null()) {
        if (!number->is_number_integer())
            throw Damaged("\"numero\" em " + where + " não é um número inteiro");
        edition.number = number->get<std::int64_t>();
    }
    return edition;
}

// index is zero-based while messages count from one. The code is required; the other texts are
// optional; price, quantity and edition are required.
Item readItem(const Json& value, std::size_t index) {
    const std::string where = "o item " + std::to_string(index + 1);
    if (!value.is_object())
        throw Damaged(where + " não é um objeto");
    Item item;
    item.code = text(value, "codigo", where);
    // Later messages carry the code, cut to kMaxCodeBytes, so the user can find the item.
    const std::string named = "o item " + std::to_string(index + 1) + " (" + item.code.substr(0, kMaxCodeBytes) + ")";
    item.description = text(value, "descricao", named, true);
    item.unit = text(value, "unidade", named, true);
    item.group = text(value, "grupo", named, true);
    item.subgroup = text(value, "subgrupo", named, true);
    item.price = whole(value, "preco_centavos", kMaxCents, named);
    item.quantity = decimal(value, "quantidade", kQuantityPlaces, kMaxQuantity, named);
    // Capping at the int32 maximum keeps the value representable as size_t on every platform.
    item.edition = static_cast<std::size_t>(whole(value, "edicao", std::numeric_limits<std::int32_t>::max(), named));
    return item;
}

// The deepest nesting of brackets outside strings. Measured before parsing, so that a hostile
// file cannot make the parser build it (the parser's own depth callback costs time quadratic in
// the length of a list).
int nestingDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash skips the next character, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    // For example {"itens":[{}]} measures 3, which equals kMaxDepth and passes; one more level is
    // refused before parsing.
    return deepest;
}

Json parseJson(std::string_view text) {
    if (nestingDepth(text) > kMaxDepth)
        throw Damaged("o conteúdo tem níveis demais");
    try {
        // Parses from the view's iterators, so the text needs no terminator.
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& error) {
        // nlohmann's text names the byte where the file stops making sense.
        const std::string what = error.what();
        // Keeps only the "at line N, column M" part up to the next colon; when there is no colon,
        // the rest of the message is kept.
        const std::size_t at = what.find("at line");
        throw Damaged("não é JSON válido" + (at == std::string::npos
                                                 ? std::string()
                                                 : " (" + what.substr(at, what.find(':', at) - at) + ")"));
    }
}

// The stamp joins size, modification time in nanoseconds and inode, so replacing the file by
// rename also changes it. A failed stat returns a value-initialised stamp instead of throwing.
FileStamp stampOf(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return {};
    // For example, a modification time of 1 s and 500000000 ns gives 1500000000.
    return {static_cast<std::uintmax_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
            static_cast<std::uintmax_t>(info.st_ino)};
}

// The size is checked before reading, so an oversized file is never loaded. The message shows
// whole megabytes, so 50 MiB prints 50. A directory also gets the "não existe" message.
std::string readWhole(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw BudgetError("o orçamento " + file.string() + " não existe");
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        throw BudgetError("o orçamento " + file.string() + " não pode ser lido: " + error.message());
    if (size > kMaxFileBytes)
        throw BudgetError("o orçamento " + file.string() + " tem " + std::to_string(size >> 20) +
                          " MB; um orçamento tem no máximo " + std::to_string(kMaxFileBytes >> 20) + " MB");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Catches a file that passes the size check but cannot be opened.
    if (!in)
        throw BudgetError("o orçamento " + file.string() + " não pode ser lido");
    return bytes.str();
}

// write may store fewer bytes than asked, so it loops until done. EINTR is retried, and any other
// failure or a zero-byte write throws. The fsync puts the data on disk before saveBudget renames
// the file over the old one.
void writeAll(int fd, const std::string& bytes, const std::filesystem::path& file) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            throw BudgetError("o orçamento " + file.string() + " não pode ser gravado: " + std::strerror(errno));
        done += static_cast<std::size_t>(wrote);
    }
    if (::fsync(fd) != 0)
        throw BudgetError("o orçamento " + file.string() + " não pode ser gravado: " + std::strerror(errno));
}

} // namespace

// ordered_json keeps insertion order, so the same budget always produces the same bytes. A missing
// edition number is written as null, which readEditionObject reads back as unset.
std::string budgetJson(const Budget& budget) {
    Json editions = Json::array();
    for (const Edition& edition : budget.editions()) {
        editions.push_back({{"titulo", edition.title},
                            {"numero", edition.number ? Json(*edition.number) : Json(nullptr)},
                            {"referencia", edition.reference},
                            {"publicacao", edition.published}});
    }
    Json items = Json::array();
    for (const Item& item : budget.items()) {
        items.push_back({{"codigo", item.code},
                         {"descricao", item.description},
                         {"unidade", item.unit},
                         {"grupo", item.group},
                         {"subgrupo", item.subgroup},
                         {"preco_centavos", item.price},
                         {"quantidade", canonicalDecimal(item.quantity, kQuantityPlaces)},
                         {"edicao", item.edition}});
    }
    const Json document = {{"formato", kFormat},
                           {"versao", kFileVersion},
                           {"nome", budget.name()},
                           {"data", budget.date()},
                           {"bdi", canonicalDecimal(budget.rate(), kRatePlaces)},
                           {"edicoes", std::move(editions)},
                           {"itens", std::move(items)}};
    // Indents by one space and ends with a newline.
    return document.dump(1) + '\n';
}

// Only Damaged is rewrapped here. BudgetErrors raised inside the try, such as a version that is
// too new or too many items, pass through unchanged because they describe no damage.
Budget parseBudget(std::string_view bytes) {
    try {
        const Json document = parseJson(bytes);
        // contains is checked first because operator[] on a const object with a missing key is
        // undefined behaviour in nlohmann.
        if (!document.is_object() || !document.contains("formato") || document["formato"] != kFormat)
            throw Damaged("não é um orçamento (falta \"formato\": \"" + std::string(kFormat) + "\")");
        const Json& version = member(document, "versao", "o arquivo");
        if (!version.is_number_integer() || version.get<std::int64_t>() < 1)
            throw Damaged("a versão do formato não é um número inteiro positivo");
        if (version.get<std::int64_t>() > kFileVersion)
            throw BudgetError("o orçamento foi gravado na versão " + std::to_string(version.get<std::int64_t>()) +
                              " do formato, mais nova que a que este programa lê (" + std::to_string(kFileVersion) +
                              "); atualize o programa");
        const std::string date = text(document, "data", "o arquivo", true);
        if (!isDate(date))
            throw Damaged("a data não está na forma AAAA-MM-DD");
        const std::int64_t rate = decimal(document, "bdi", kRatePlaces, kMaxRate, "o arquivo");
        const Json& editionList = member(document, "edicoes", "o arquivo");
        const Json& itemList = member(document, "itens", "o arquivo");
        if (!editionList.is_array() || !itemList.is_array())
            throw Damaged("\"edicoes\" e \"itens\" devem ser listas");
        // Too many items is a BudgetError, not Damaged, so the message gives the count without
        // calling the file damaged.
        if (itemList.size() > kMaxItems)
            throw BudgetError("o orçamento tem " + std::to_string(itemList.size()) + " itens; o máximo é " +
                              std::to_string(kMaxItems));
        // Editions are limited by the same constant as items.
        if (editionList.size() > kMaxItems)
            throw Damaged("o arquivo tem edições demais");
        std::vector<Edition> editions;
        for (std::size_t e = 0; e < editionList.size(); ++e)
            editions.push_back(readEditionObject(editionList[e], "a edição " + std::to_string(e + 1)));
        std::vector<Item> items;
        items.reserve(itemList.size());
        for (std::size_t i = 0; i < itemList.size(); ++i)
            items.push_back(readItem(itemList[i], i));
        return Budget::fromParts(text(document, "nome", "o arquivo", true), date, rate, std::move(editions),
                                 std::move(items));
    } catch (const Damaged& damaged) {
        throw BudgetError(std::string("o arquivo está danificado: ") + damaged.what());
    }
}

// The stamp is taken before reading, so a change made during the read leaves a stale stamp and a
// later save refuses to overwrite. The stamp is written only after a successful parse. Errors from
// readWhole already name the file and are not rewrapped.
Budget loadBudget(const std::filesystem::path& file, FileStamp* stamp) {
    const FileStamp before = stampOf(file);
    const std::string bytes = readWhole(file);
    try {
        Budget budget = parseBudget(bytes);
        if (stamp)
            *stamp = before;
        return budget;
    } catch (const BudgetError& error) {
        throw BudgetError("orçamento " + file.string() + ": " + error.what());
    }
}

// mkstemp creates the temporary file in the target's own folder, so the rename stays within one
// filesystem and replaces the file in a single step; "obra.json" gets ".obra.json.XXXXXX".
FileStamp saveBudget(const Budget& budget, const std::filesystem::path& file,
                     const std::optional<FileStamp>& expected) {
    const std::string bytes = budgetJson(budget);
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw BudgetError("o orçamento " + file.string() + " não pode ser gravado: " + std::strerror(errno));
    const std::filesystem::path temporary = pattern;
    bool open = true;
    try {
        writeAll(fd, bytes, file);
        ::fchmod(fd, 0644);
        // Cleared before close so that the catch block never closes the descriptor a second time,
        // even when close fails.
        open = false;
        if (::close(fd) != 0)
            throw BudgetError("o orçamento " + file.string() + " não pode ser gravado: " + std::strerror(errno));
        // The target is compared with the expected stamp only after the new content is on disk,
        // just before the rename.
        if (expected && stampOf(file) != *expected)
            throw BudgetError("o orçamento " + file.string() +
                              " foi alterado por outro programa desde que foi aberto; grave com outro nome para não "
                              "perder nenhuma das versões");
        if (::rename(temporary.c_str(), file.c_str()) != 0)
            throw BudgetError("o orçamento " + file.string() + " não pode ser gravado: " + std::strerror(errno));
    } catch (...) {
        // On any failure, the temporary file is closed if still open, removed and the error
        // rethrown, so the target stays untouched.
        if (open)
            ::close(fd);
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
    // The caller keeps this stamp and passes it as expected on the next save.
    return stampOf(file);
}

} // namespace qelm::budget
