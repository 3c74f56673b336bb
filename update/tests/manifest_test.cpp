/*
 * Tests the edition manifest. Formatting a manifest and parsing it back keeps the edition and each
 * file's path, size, hash and parts. Parsing refuses several kinds of bad input: paths that could
 * leave the edition folder or are not in plain form, a repeated path, a path that is both a file
 * and a folder, bad hashes and sizes, unknown lines, parts that are orphaned or do not add up, and
 * a wrong identity, header or cut-short text. Editions compare by reference first, then by number.
 */
#include <update/manifest.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace qelm::update {
namespace {

// A well-formed 64-character hex digest, used wherever a line only needs a valid hash.
const std::string kHash(64, 'a');

// Puts a complete, valid header in front, so each case tests only the file lines it adds.
std::string manifestWith(const std::string& files) {
    return "qelm-edicao\t1\ntitulo\tCatálogo\nnumero\t2\nreferencia\t2026-12\npublicacao\t2026-12-14\n" + files;
}

TEST(Manifest, FormatsAndParsesBack) {
    Manifest manifest;
    manifest.edition = {"Catálogo técnico", 3, "2027-01", "2027-01-05"};
    manifest.files = {{"arvore/a b.pdf", 12, kHash, {}},
                      {"dbqelmcd.swd", 4096, std::string(64, 'f'), {{kHash, 4000}, {std::string(64, 'b'), 96}}}};
    const Manifest back = parseManifest(formatManifest(manifest));
    EXPECT_EQ(back.edition, manifest.edition);
    ASSERT_EQ(back.files.size(), 2u);
    EXPECT_EQ(back.files[0].path, "arvore/a b.pdf");
    EXPECT_EQ(back.files[0].size, 12u);
    EXPECT_EQ(back.files[1].sha256, std::string(64, 'f'));
    ASSERT_EQ(back.files[1].parts.size(), 2u);
    EXPECT_EQ(back.files[1].parts[1].size, 96u);
    EXPECT_TRUE(back.files[0].parts.empty());
}

TEST(Manifest, RefusesPathsLeavingTheEditionFolderAndMalformedLines) {
    const std::string cases[] = {
        "arquivo\t" + kHash + "\t1\t../fora\n",
        "arquivo\t" + kHash + "\t1\tarvore/../../fora\n",
        "arquivo\t" + kHash + "\t1\t/etc/passwd\n",
        "arquivo\t" + kHash + "\t1\tarvore//x\n",
        "arquivo\t" + kHash + "\t1\t./x\n",
        "arquivo\t" + kHash + "\t1\tarvore/\n",
        "arquivo\t" + kHash + "\t1\ta\x01" + "b\n",
        "arquivo\t" + kHash + "\t1\tx\narquivo\t" + kHash + "\t1\tx\n",   // the same path twice
        "arquivo\t" + kHash + "\t1\tx\narquivo\t" + kHash + "\t1\tx/y\n", // a file and a folder
        "arquivo\t" + std::string(64, 'g') + "\t1\tx\n",
        "arquivo\t" + kHash + "\t-1\tx\n",
        "arquivo\t" + kHash + "\tx\n",
        "outro\tcampo\n",
        "parte\t" + kHash + "\t1\n",                               // a part of no file
        "arquivo\t" + kHash + "\t5\tx\nparte\t" + kHash + "\t4\n", // parts short of the size
        "arquivo\t" + kHash + "\t0\tx\nparte\t" + kHash + "\t0\n", // an empty part
    };
    // Each case must throw on its own, and the streamed text names the case that did not.
    for (const std::string& files : cases)
        EXPECT_THROW(parseManifest(manifestWith(files)), std::runtime_error) << files;
    // x-y and x/y share a prefix, but neither is the other's folder, so this pair is accepted.
    EXPECT_NO_THROW(parseManifest(manifestWith("arquivo\t" + kHash + "\t1\tx-y\narquivo\t" + kHash + "\t1\tx/y\n")));
}

TEST(Manifest, RefusesABadIdentityOrHeader) {
    EXPECT_THROW(parseManifest("qelm-edicao\t2\n"), std::runtime_error);
    EXPECT_THROW(parseManifest(""), std::runtime_error);
    // An edition number of 0 is refused.
    EXPECT_THROW(parseManifest("qelm-edicao\t1\nnumero\t0\nreferencia\t2026-12\n"), std::runtime_error);
    EXPECT_THROW(parseManifest("qelm-edicao\t1\nnumero\t1\nreferencia\t../x\n"), std::runtime_error);
    // The last file line has no closing newline.
    EXPECT_THROW(parseManifest(manifestWith("arquivo\t" + kHash + "\t1\tx")), std::runtime_error); // cut short
}

TEST(Edition, NewerByReferenceThenNumber) {
    const Edition december{"", 5, "2026-12", ""};
    // A later reference wins even with a lower number, 1 against 5.
    EXPECT_TRUE(isNewer({"", 1, "2027-01", ""}, december));
    EXPECT_TRUE(isNewer({"", 6, "2026-12", ""}, december));
    EXPECT_FALSE(isNewer(december, december));
    // An earlier reference loses even with a higher number, 9 against 5, and an edition is not
    // newer than itself.
    EXPECT_FALSE(isNewer({"", 9, "2026-11", ""}, december));
}

} // namespace
} // namespace qelm::update
