/*
 * Tests key generation, signing and verification. generateKeyPair writes a pair whose secret file
 * only its owner can read, and the public half of that secret matches the public file. verifyFault
 * returns an empty text for a good signature and a message naming the fault for a changed message,
 * a missing, unreadable or altered signature, or a signature made with another key. Generating
 * over an existing pair throws and leaves the first key as it was.
 */
#include <update/keys.h>

#include <testsupport/tempdir.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>

namespace qelm::update {
namespace {

TEST(Keys, GeneratedPairSignsAndVerifiesAndRefusesAnyChange) {
    qelm::testing::TempDir dir;
    generateKeyPair(dir.path());
    struct stat status {};
    ASSERT_EQ(::stat((dir.path() / kSecretKeyFile).c_str(), &status), 0);
    // Mode 0600 gives the owner read and write and gives group and others nothing.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const SecretKey secret = readSecretKey(dir.path() / kSecretKeyFile);
    const PublicKey key = readPublicKey(dir.path() / kPublicKeyFile);
    EXPECT_EQ(secret.publicKey().bytes, key.bytes);

    const std::string message = "qelm-edicao\t1\nnumero\t2\n";
    const std::string signature = sign(message, secret);
    EXPECT_EQ(verifyFault(message, signature, key), "");
    EXPECT_NE(verifyFault(message + "x", signature, key).find("alterado"), std::string::npos);
    EXPECT_NE(verifyFault(message, "", key).find("não tem assinatura"), std::string::npos);
    EXPECT_NE(verifyFault(message, "lixo", key).find("ilegível"), std::string::npos);
    std::string flipped = signature;
    // Swaps a '0' and a '1' three characters from the end, so the signature keeps its length but
    // no longer matches the message.
    flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == '0' ? '1' : '0';
    EXPECT_NE(verifyFault(message, flipped, key), "");

    qelm::testing::TempDir other;
    generateKeyPair(other.path());
    const std::string foreign = sign(message, readSecretKey(other.path() / kSecretKeyFile));
    EXPECT_NE(verifyFault(message, foreign, key).find("outra chave"), std::string::npos);
}

TEST(Keys, NeverReplacesAnExistingKey) {
    qelm::testing::TempDir dir;
    generateKeyPair(dir.path());
    const PublicKey first = readPublicKey(dir.path() / kPublicKeyFile);
    EXPECT_THROW(generateKeyPair(dir.path()), std::runtime_error);
    EXPECT_EQ(readPublicKey(dir.path() / kPublicKeyFile).bytes, first.bytes);
    // A malformed public key text is refused with the same exception type as key generation.
    EXPECT_THROW(parsePublicKey("ed25519 00"), std::runtime_error);
}

} // namespace
} // namespace qelm::update
