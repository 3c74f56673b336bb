/*
 * Parses and writes edition manifests: a header line, then tab-separated identity lines, "arquivo"
 * lines with hash, size and path, and "parte" lines that split the most recent file into sized
 * pieces. parseManifest rejects bad lines as it reads them, then checks the whole: the identity
 * through identityFault, parts that sum to their file, and no path that is also another path's
 * folder. formatManifest writes the same layout. pathFault holds the rules for relative paths, and
 * objectPath gives where content with a given hash is stored.
 */
#include <update/manifest.h>

#include <update/hash.h>

#include <charconv>
#include <set>
#include <sstream>
#include <stdexcept>

namespace qelm::update {

namespace {

constexpr std::string_view kHeader = "qelm-edicao\t1";
constexpr std::size_t kMaxPathBytes = 1024;

// Splits on every tab and keeps empty fields: "a\t\tb" gives {"a", "", "b"}. A line with no tab
// gives one field, so parts[0] always exists.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t tab = line.find('\t', from);
        parts.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
        if (tab == std::string_view::npos)
            return parts;
        from = tab + 1;
    }
}

template <typename Number> bool parseNumber(std::string_view text, Number& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number with nothing left over; empty text and values out of range
    // are rejected.
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

[[noreturn]] void malformed(std::size_t line, const std::string& why) {
    throw std::runtime_error("manifesto inválido, linha " + std::to_string(line) + ": " + why);
}

// Rejects bytes below 0x20, tab and newline included, and DEL. Bytes of 0x80 and above pass, so
// UTF-8 text is allowed.
bool isText(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

// A repeated key overwrites the earlier value; an unknown key is malformed.
void readIdentity(Edition& edition, std::string_view key, std::string_view value, std::size_t line) {
    if (key == "titulo") {
        edition.titulo = value;
    } else if (key == "numero") {
        if (!parseNumber(value, edition.numero))
            malformed(line, "número da edição ilegível");
    } else if (key == "referencia") {
        edition.referencia = value;
    } else if (key == "publicacao") {
        edition.publicacao = value;
    } else {
        malformed(line, "campo desconhecido \"" + std::string(key) + "\"");
    }
}

} // namespace

std::string pathFault(std::string_view path) {
    if (path.empty())
        return "caminho vazio";
    if (path.size() > kMaxPathBytes)
        return "caminho longo demais";
    if (path.front() == '/')
        return "caminho absoluto";
    if (!isText(path))
        return "caminho com caractere de controle";
    // The loop runs until from passes the end, so a trailing slash yields an empty last name:
    // "a/", "a//b" and "./a" are all rejected.
    for (std::size_t from = 0; from <= path.size();) {
        std::size_t slash = path.find('/', from);
        if (slash == std::string_view::npos)
            slash = path.size();
        const std::string_view name = path.substr(from, slash - from);
        if (name.empty() || name == "." || name == "..")
            return "caminho sai da pasta da edição ou tem nome vazio";
        from = slash + 1;
    }
    return {};
}

std::string objectPath(const std::string& sha256) {
    // Objects are fanned out by the first two hex characters: a hash "ab12..." goes to
    // "<objects>/ab/ab12...".
    return std::string(kObjectsFolder) + "/" + sha256.substr(0, 2) + "/" + sha256;
}

std::string formatManifest(const Manifest& manifest) {
    std::ostringstream text;
    text << kHeader << "\n"
         << "titulo\t" << manifest.edition.titulo << "\n"
         << "numero\t" << manifest.edition.numero << "\n"
         << "referencia\t" << manifest.edition.referencia << "\n"
         << "publicacao\t" << manifest.edition.publicacao << "\n";
    for (const ManifestFile& file : manifest.files) {
        text << "arquivo\t" << file.sha256 << "\t" << file.size << "\t" << file.path << "\n";
        for (const FilePart& part : file.parts)
            text << "parte\t" << part.sha256 << "\t" << part.size << "\n";
    }
    return text.str();
}

Manifest parseManifest(std::string_view text) {
    // The header must be followed directly by a newline, which also makes the text non-empty for
    // the check below.
    if (text.substr(0, kHeader.size() + 1) != std::string(kHeader) + "\n")
        throw std::runtime_error("não é um manifesto de edição (falta \"qelm-edicao 1\")");
    if (text.back() != '\n')
        throw std::runtime_error("manifesto incompleto (sem fim de linha)");
    Manifest manifest;
    // The views point into text, which outlives the set.
    std::set<std::string_view> paths;
    std::size_t number = 1;
    for (std::size_t from = kHeader.size() + 1; from < text.size();) {
        const std::size_t end = text.find('\n', from);
        const std::string_view line = text.substr(from, end - from);
        from = end + 1;
        ++number;
        const std::vector<std::string_view> parts = fields(line);
        if (parts[0] == "parte") {
            FilePart part;
            // A part attaches to the most recent file and must have a size of at least 1.
            if (manifest.files.empty() || parts.size() != 3 || !isSha256Hex(parts[1]) ||
                !parseNumber(parts[2], part.size) || part.size == 0)
                malformed(number, "parte ilegível ou fora de um arquivo");
            part.sha256 = parts[1];
            manifest.files.back().parts.push_back(std::move(part));
        } else if (parts[0] == "arquivo") {
            ManifestFile file;
            if (parts.size() != 4)
                malformed(number, "arquivo sem hash, tamanho e caminho");
            if (!isSha256Hex(parts[1]))
                malformed(number, "hash SHA-256 ilegível");
            if (!parseNumber(parts[2], file.size))
                malformed(number, "tamanho ilegível");
            if (const std::string fault = pathFault(parts[3]); !fault.empty())
                malformed(number, fault + ": \"" + std::string(parts[3]) + "\"");
            if (!paths.insert(parts[3]).second)
                malformed(number, "caminho repetido: \"" + std::string(parts[3]) + "\"");
            file.sha256 = parts[1];
            file.path = parts[3];
            manifest.files.push_back(std::move(file));
        } else if (parts.size() == 2 && isText(parts[1])) {
            readIdentity(manifest.edition, parts[0], parts[1], number);
        } else {
            malformed(number, "linha ilegível");
        }
    }
    if (const std::string fault = identityFault(manifest.edition); !fault.empty())
        throw std::runtime_error("manifesto inválido: " + fault);
    for (const ManifestFile& file : manifest.files) {
        std::uint64_t total = 0;
        for (const FilePart& part : file.parts)
            total += part.size;
        // Files without parts skip this check; for example, size 10 with parts 4 and 6 passes, but
        // parts 4 and 5 are rejected.
        if (!file.parts.empty() && total != file.size)
            throw std::runtime_error("manifesto inválido: as partes de \"" + file.path + "\" não somam o seu tamanho");
    }
    // A file whose path is a folder of another's would have two meanings.
    for (const ManifestFile& file : manifest.files) {
        const std::string folder = file.path + "/";
        // Every path under "a/" sorts directly after "a/", so checking only the first path at or
        // after it finds any file inside "a", such as "a/b".
        const auto next = paths.lower_bound(folder);
        if (next != paths.end() && next->substr(0, folder.size()) == folder)
            throw std::runtime_error("manifesto inválido: \"" + file.path + "\" é arquivo e pasta");
    }
    return manifest;
}

} // namespace qelm::update
