/*
 * Reads and writes Ed25519 key files and signs and verifies messages with libsodium. A key file
 * holds one text line: a tag, then the key bytes in hex. A public key's id is the hex of its first
 * 8 bytes. sign emits "tag id hex-signature" lines, and verifyFault parses that form back,
 * returning an empty string on success or a readable reason otherwise. generateKeyPair never
 * replaces existing key files, and secret key bytes are wiped from memory after they are written
 * or parsed.
 */
#include <update/keys.h>

#include <update/hash.h>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace qelm::update {

namespace {

constexpr std::string_view kPublicTag = "ed25519 ";
constexpr std::string_view kSecretTag = "ed25519-secreta ";
// 8 bytes give a 16-hex-character id.
constexpr std::size_t kIdBytes = 8;

// sodium_init returns 1 when libsodium is already initialised, so only a negative result fails and
// repeated calls are harmless.
void initSodium() {
    if (sodium_init() < 0)
        throw std::runtime_error("a biblioteca de criptografia não pôde ser iniciada");
}

// Reads at most 512 bytes, and the returned string is shrunk to what was actually read.
std::string readSmallFile(const std::filesystem::path& file, const char* what) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string(what) + " " + file.string() + " não pôde ser lida");
    std::string text(512, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// Strips any mix of trailing \n and \r, so files with Windows line ends parse the same way.
std::string_view withoutLineEnd(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Creates file with mode, refusing to replace an existing one.
void writeNew(const std::filesystem::path& file, const std::string& text, mode_t mode) {
    // O_EXCL makes open fail on any existing entry at the path. A short write or a failed fsync or
    // close removes the file, so a partial key is never left behind.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        throw std::runtime_error(file.string() + " não pôde ser criado: " + std::strerror(errno));
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool closed = ::fsync(fd) == 0 && ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(file.c_str());
        throw std::runtime_error(file.string() + " não pôde ser gravado");
    }
}

} // namespace

std::string PublicKey::id() const {
    return toHex(bytes.data(), kIdBytes);
}

// Ed25519 secret keys in libsodium carry the public key, so it is derived from the secret key's
// bytes here.
PublicKey SecretKey::publicKey() const {
    PublicKey key;
    crypto_sign_ed25519_sk_to_pk(key.bytes.data(), bytes.data());
    return key;
}

void generateKeyPair(const std::filesystem::path& folder) {
    initSodium();
    std::error_code error;
    // Errors are ignored here; a folder that could not be made shows up later as a failure in
    // writeNew.
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path publicFile = folder / kPublicKeyFile;
    const std::filesystem::path secretFile = folder / kSecretKeyFile;
    // symlink_status makes a dangling symlink count as existing as well.
    for (const auto& file : {publicFile, secretFile})
        if (std::filesystem::exists(std::filesystem::symlink_status(file)))
            throw std::runtime_error(file.string() + " já existe; uma chave nunca é substituída");
    PublicKey publicKey;
    SecretKey secretKey;
    crypto_sign_ed25519_keypair(publicKey.bytes.data(), secretKey.bytes.data());
    // The secret key is written with mode 0600 and wiped from memory before the public key is
    // written.
    writeNew(secretFile, std::string(kSecretTag) + toHex(secretKey.bytes.data(), secretKey.bytes.size()) + "\n", 0600);
    sodium_memzero(secretKey.bytes.data(), secretKey.bytes.size());
    writeNew(publicFile, std::string(kPublicTag) + toHex(publicKey.bytes.data(), publicKey.bytes.size()) + "\n", 0644);
}

PublicKey parsePublicKey(std::string_view text) {
    text = withoutLineEnd(text);
    PublicKey key;
    if (text.substr(0, kPublicTag.size()) != kPublicTag ||
        !fromHex(text.substr(kPublicTag.size()), key.bytes.data(), key.bytes.size()))
        throw std::runtime_error("não é uma chave pública de edição (ed25519)");
    return key;
}

PublicKey readPublicKey(const std::filesystem::path& file) {
    try {
        return parsePublicKey(readSmallFile(file, "a chave pública"));
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(file.string() + ": " + error.what());
    }
}

SecretKey readSecretKey(const std::filesystem::path& file) {
    std::string text = readSmallFile(file, "a chave privada");
    const std::string_view line = withoutLineEnd(text);
    SecretKey key;
    const bool valid = line.substr(0, kSecretTag.size()) == kSecretTag &&
                       fromHex(line.substr(kSecretTag.size()), key.bytes.data(), key.bytes.size());
    // The text is wiped whether or not it parsed.
    sodium_memzero(text.data(), text.size());
    if (!valid)
        throw std::runtime_error(file.string() + ": não é uma chave privada de edição (ed25519-secreta)");
    return key;
}

std::string sign(std::string_view message, const SecretKey& key) {
    initSodium();
    unsigned char signature[crypto_sign_ed25519_BYTES];
    crypto_sign_ed25519_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                                 message.size(), key.bytes.data());
    // A line such as "ed25519 <16 hex id> <128 hex signature>\n", because the signature is 64
    // bytes.
    return std::string(kPublicTag) + key.publicKey().id() + " " + toHex(signature, sizeof signature) + "\n";
}

// The checks run from cheap to costly: empty, format, key id, then the cryptographic check.
std::string verifyFault(std::string_view message, std::string_view signature, const PublicKey& key) {
    initSodium();
    signature = withoutLineEnd(signature);
    if (signature.empty())
        return "não tem assinatura";
    const std::size_t idLength = 2 * kIdBytes;
    unsigned char bytes[crypto_sign_ed25519_BYTES];
    // The shortest acceptable form is the 8-character tag, 16 id characters and a space, with the
    // signature hex after them.
    if (signature.substr(0, kPublicTag.size()) != kPublicTag || signature.size() < kPublicTag.size() + idLength + 1 ||
        signature[kPublicTag.size() + idLength] != ' ' ||
        !fromHex(signature.substr(kPublicTag.size() + idLength + 1), bytes, sizeof bytes))
        return "tem uma assinatura ilegível";
    const std::string_view id = signature.substr(kPublicTag.size(), idLength);
    // A key mismatch is reported before the cryptographic check so that the message can name both
    // ids.
    if (id != key.id())
        return "foi assinado por outra chave (" + std::string(id) + "), não pela chave instalada (" + key.id() + ")";
    if (crypto_sign_ed25519_verify_detached(bytes, reinterpret_cast<const unsigned char*>(message.data()),
                                            message.size(), key.bytes.data()) != 0)
        return "foi alterado depois de assinado (a assinatura não confere)";
    return {};
}

} // namespace qelm::update
