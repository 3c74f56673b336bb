#pragma once

// The publisher's Ed25519 key pair and detached signatures.
//
// edicao.pub    "ed25519 <public key, 64 hex digits>\n"
// edicao.chave  "ed25519-secreta <secret key, 128 hex digits>\n", mode 600
// manifesto.sig "ed25519 <key id, 16 hex digits> <signature, 128 hex digits>\n"
//
// The key id (the public key's first 8 bytes) only lets a refusal say that
// a package was signed by another key; trust comes from the signature alone.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace qelm::update {

inline constexpr const char* kPublicKeyFile = "edicao.pub";
inline constexpr const char* kSecretKeyFile = "edicao.chave";

struct PublicKey {
    std::array<unsigned char, 32> bytes{};
    std::string id() const;
};

struct SecretKey {
    std::array<unsigned char, 64> bytes{};
    PublicKey publicKey() const;
};

// Writes folder/edicao.pub and folder/edicao.chave (mode 600). Throws
// std::runtime_error when either exists already (a key is never replaced
// by accident) or cannot be written.
void generateKeyPair(const std::filesystem::path& folder);

// Throw std::runtime_error (in Portuguese) for a missing or malformed file.
PublicKey readPublicKey(const std::filesystem::path& file);
SecretKey readSecretKey(const std::filesystem::path& file);
PublicKey parsePublicKey(std::string_view text);

// The text of manifesto.sig for message.
std::string sign(std::string_view message, const SecretKey& key);

// Empty when signature is a valid signature of message by key; otherwise why
// not ("não tem assinatura", "foi assinado por outra chave", ...).
std::string verifyFault(std::string_view message, std::string_view signature, const PublicKey& key);

} // namespace qelm::update
