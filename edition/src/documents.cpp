/*
 * Reads the document rows of a catalogue's arquivos table and gives each referenced file a content
 * fingerprint, a BLAKE2b digest computed with libsodium, so that editions can be compared by what
 * their files hold. readDocuments drives the whole path: it queries the rows, joins caminho and
 * nome into one relative path, sorts by that path, keeps one record per path, and then hashes each
 * path that passes staysInside, relative to the CD folder's arvore directory. FileHashes caches
 * digests by device and inode for one call, so the names of one hard-linked file are read once.
 * Paths refused by staysInside, files that fail to open, and anything that is not a regular file
 * get no hash assigned.
 */
#include <edition/documents.h>

#include <edition/cataloguefile.h>

#include <sodium.h>

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qelm::edition {

namespace {

// Whether a path from the database stays below arvore/: no absolute path, no ".." part.
bool staysInside(const std::filesystem::path& relative) {
    // An absolute path is refused because std::filesystem's operator/ would let it replace arvore
    // entirely rather than extend it.
    if (relative.empty() || relative.is_absolute())
        return false;
    // Iterating a path yields its elements, so "a/../../x" is caught at a ".." element, while a
    // name such as "..x" is a whole element and passes.
    for (const std::filesystem::path& part : relative)
        if (part == "..")
            return false;
    return true;
}

// Two lowercase digits per byte, high nibble first: byte 0x3f gives "3f", so the text is twice the
// byte count long.
std::string hexText(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

// The BLAKE2b-256 of an open file, in hex; empty when it cannot be read.
std::string hashOf(int fd) {
    crypto_generichash_state state;
    // Unkeyed, at the library's default output length of 32 bytes, so a successful hash is always
    // 64 hex characters.
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    unsigned char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read error gives the empty string, the same result as a file that could not be opened.
        if (got < 0)
            return {};
        if (got == 0)
            break;
        crypto_generichash_update(&state, buffer, static_cast<unsigned long long>(got));
    }
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash_final(&state, digest, sizeof digest);
    return hexText(digest, sizeof digest);
}

// Hashes files, each once however many names (hard links) it has.
class FileHashes final {
public:
    std::string hash(const std::filesystem::path& file) {
        // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, so a
        // link yields an empty hash instead of its target's.
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return {};
        struct stat info {};
        std::string result;
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            // Device and inode identify the file itself, not its name, so hard links share one
            // entry; the comparison test relies on this for a file linked into both editions.
            const auto key = std::make_pair(info.st_dev, info.st_ino);
            auto found = m_known.find(key);
            if (found == m_known.end())
                found = m_known.emplace(key, hashOf(fd)).first;
            result = found->second;
        }
        ::close(fd);
        return result;
    }

private:
    std::map<std::pair<dev_t, ino_t>, std::string> m_known;
};

} // namespace

std::vector<Document> readDocuments(sqlite::Connection& db, const std::filesystem::path& cdFolder) {
    // The function-local static runs sodium_init once per process, on the first call, before any
    // hash is computed below.
    static const bool kReady = sodium_init() >= 0;
    (void)kReady;
    std::vector<Document> documents;
    sqlite::Statement select = prepare(db, "SELECT caminho, nome, codigo, descricao FROM arquivos ORDER BY rowid");
    while (step(db, select)) {
        Document document;
        // The two columns are joined with no separator added; caminho carries its own trailing
        // slash, so "01/010100/" and "dp010102.pdf" give "01/010100/dp010102.pdf".
        document.arquivo = select.columnText(0) + select.columnText(1);
        document.codigo = select.columnText(2);
        document.descricao = select.columnText(3);
        documents.push_back(std::move(document));
    }
    // A stable sort keeps rows of one path in rowid order, so the unique that follows keeps the
    // first stored row of each path.
    std::stable_sort(documents.begin(), documents.end(),
                     [](const Document& a, const Document& b) { return a.arquivo < b.arquivo; });
    documents.erase(std::unique(documents.begin(), documents.end(),
                                [](const Document& a, const Document& b) { return a.arquivo == b.arquivo; }),
                    documents.end());
    FileHashes hashes;
    const std::filesystem::path arvore = cdFolder / "arvore";
    for (Document& document : documents)
        if (staysInside(document.arquivo))
            document.hash = hashes.hash(arvore / document.arquivo);
    return documents;
}

} // namespace qelm::edition
