/*
 * Wraps libsodium's incremental SHA-256 and converts between bytes and lower-case hexadecimal.
 * Sha256 keeps libsodium's state inside its own fixed buffer. sha256 feeds it in one call and
 * sha256File in 64 KiB reads, and hex finalizes it into 64 characters.
 */
#include <update/hash.h>

#include <update/failure.h>

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qelm::update {

// The state lives in Sha256's 128-byte buffer, so a larger libsodium state fails the build instead
// of overflowing that buffer.
static_assert(sizeof(crypto_hash_sha256_state) <= 128);

namespace {

crypto_hash_sha256_state* state(unsigned char* bytes) {
    return reinterpret_cast<crypto_hash_sha256_state*>(bytes);
}

} // namespace

Sha256::Sha256() {
    crypto_hash_sha256_init(state(m_state));
}

void Sha256::add(const void* data, std::size_t size) {
    crypto_hash_sha256_update(state(m_state), static_cast<const unsigned char*>(data), size);
}

// Finalizes the state; the digest covers every add made before this call.
std::string Sha256::hex() {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(state(m_state), digest);
    return toHex(digest, sizeof digest);
}

std::string sha256(std::string_view bytes) {
    Sha256 hash;
    hash.add(bytes.data(), bytes.size());
    return hash.hex();
}

std::string sha256File(const std::filesystem::path& file, std::uint64_t* size) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        failSystem("o arquivo " + file.string() + " não pôde ser lido", errno);
    Sha256 hash;
    std::uint64_t total = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            failSystem("o arquivo " + file.string() + " não pôde ser lido", error);
        }
        if (got == 0)
            break;
        hash.add(buffer, static_cast<std::size_t>(got));
        // Counts the bytes actually read, so the size the caller gets belongs to exactly what was
        // hashed.
        total += static_cast<std::uint64_t>(got);
    }
    ::close(fd);
    if (size)
        *size = total;
    return hash.hex();
}

bool isSha256Hex(std::string_view text) {
    if (text.size() != 64)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string toHex(const unsigned char* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // The high nibble comes first: the byte 0x3f becomes "3f".
        text.push_back(digits[data[i] >> 4]);
        text.push_back(digits[data[i] & 15]);
    }
    return text;
}

bool fromHex(std::string_view text, unsigned char* data, std::size_t size) {
    if (text.size() != size * 2)
        return false;
    const auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    for (std::size_t i = 0; i < size; ++i) {
        const int high = digit(text[2 * i]);
        const int low = digit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        // For "a7" this gives 10 × 16 + 7 = 167. A bad digit returns false with the earlier bytes
        // already written.
        data[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
}

} // namespace qelm::update
