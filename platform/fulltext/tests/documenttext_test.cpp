/*
 * Tests the text and path helpers of the indexer without building an index. It covers HTML turned
 * into text, the cleaning of indexed text, the decoding of text files, the joining of catalogue
 * paths, and the opening of files beneath the arvore folder. Table cases carry their expected
 * result, and HTML cases also carry a reason that is printed on failure.
 */
#include "documentbytes.h"
#include "documentpath.h"
#include "indexabletext.h"
#include "plaintext.h"

#include <testsupport/files.h>
#include <testsupport/tempdir.h>
#include <text/windows1252.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>

namespace qelm::fulltext {
namespace {

struct HtmlCase {
    std::string html;
    std::string text; // after indexableText
    const char* why;
};

// Each case goes through htmlText and then indexableText. Runs of blanks therefore end up as one
// space and the ends are trimmed.
const std::vector<HtmlCase> kHtmlCases = {
    {"<p>um</p><p>dois</p>", "um dois", "block tags separate words"},
    {"con<b>cre</b><I>to</I>", "concreto", "inline tags do not"},
    {"a<br>b<BR/>c", "a b c", "line breaks, any case"},
    {"<script type=\"x\">if (a < b) x();</script>depois", "depois", "script content"},
    {"<SCRIPT>x</script >depois", "depois", "script tags in capitals"},
    {"<style>p{}</style>texto", "texto", "style content"},
    {"<script>sem fim", "", "a script that never ends hides the rest"},
    {"a<!-- <p>oculto</p> -->b", "a b", "comments"},
    {"a<!-- sem fim", "a", "an open comment hides the rest"},
    {"&lt;tag&gt; &amp; &quot;x&quot;", "<tag> & \"x\"", "markup references"},
    {"a&nbsp;b", "a b", "no-break space is a blank"},
    {"&Ccedil;&Atilde;O &eacute; &ordm;", "ÇÃO é º", "Latin-1 names"},
    {"&#231;&#xE7;&#XE7;", "ççç", "numeric references"},
    {"&#0;&#99999999;", "\xEF\xBF\xBD\xEF\xBF\xBD", "references to no character"},
    {"&naoexiste; &amp &", "&naoexiste; &amp &", "unknown or unterminated references stay"},
    {"&ndash; &hellip; &euro;", "– … €", "punctuation names"},
    {"x < y e a<3", "x < y e a<3", "a lone angle bracket is text"},
    {"<a href='x>y'>link</a>", "y'>link", "a tag ends at its first >"},
    {"\xE7\xE3o <b>r\xE1pida</b>", "ção rápida", "Windows-1252 bytes"},
    {"<html><head><title>Título</title></head><body>Corpo</body></html>", "Título Corpo", "a whole page"},
};

TEST(DocumentTextTest, HtmlGivesTheTextItShows) {
    for (const HtmlCase& c : kHtmlCases)
        EXPECT_EQ(indexableText(htmlText(c.html)), c.text) << c.why;
}

// Each '&' once looked for its ';' to the end of the page: a few MB of them took minutes.
TEST(DocumentTextTest, AmpersandsWithoutEndAreReadInLinearTime) {
    // 8 << 20 is 8 MiB of '&'. The final "&amp;" decodes to one more '&', hence size + 1 and
    // nothing but '&'.
    const std::string ampersands(8 << 20, '&');
    const std::string text = htmlText(ampersands + "&amp;");
    EXPECT_EQ(text.size(), ampersands.size() + 1);
    EXPECT_EQ(text.find_first_not_of('&'), std::string::npos);
    // A ';' that follows blanks does not close "&amp": the reference stays as typed and the blanks
    // collapse, while the complete numeric reference after it still decodes.
    EXPECT_EQ(indexableText(htmlText("a &amp" + std::string(40, ' ') + "; b &#231;")), "a &amp ; b ç");
}

TEST(DocumentTextTest, TextFilesAreUtf8OrWindows1252) {
    // The UTF-8 byte order mark is dropped and valid UTF-8 passes unchanged. Bytes that are not
    // UTF-8 are read as Windows-1252, so text encoded with toWindows1252 comes back as it was.
    EXPECT_EQ(decodeText("\xEF\xBB\xBF"
                         "ação"),
              "ação")
        << "byte order mark dropped";
    EXPECT_EQ(decodeText("ação"), "ação");
    EXPECT_EQ(decodeText(text::toWindows1252("fôrma – ação")), "fôrma – ação");
    EXPECT_EQ(decodeText(""), "");
}

TEST(DocumentTextTest, IndexedTextHasNoControlCharacters) {
    // Passing the length keeps the embedded NUL and what follows it. Every control byte or
    // character becomes a blank, then the blanks collapse and the ends are trimmed.
    EXPECT_EQ(indexableText(std::string("  a\x01\x02 b\t\n\r\f c\x7F d\xC2\x85"
                                        "e\0f  ",
                                        22)),
              "a b c d e f");
    EXPECT_EQ(indexableText("\xFF ok"), "\xEF\xBF\xBD ok") << "a byte that is not UTF-8";
    EXPECT_EQ(indexableText(""), "");
}

struct PathCase {
    // file holds the relative path documentPathInside must return, or nullopt when it must refuse
    // the pair.
    std::string caminho, nome;
    std::optional<std::string> file;
};

TEST(DocumentTextTest, PathsStayInsideArvore) {
    // A missing slash after caminho is added. ".." is refused only as a whole component, so "..x"
    // and "a..pdf" pass. Absolute parts, an empty or folder-like nome, and an embedded NUL are
    // refused.
    const std::vector<PathCase> cases = {
        {"01/010100/", "et010101.pdf", "01/010100/et010101.pdf"},
        {"01/010100", "et010101.pdf", "01/010100/et010101.pdf"},
        {"MO/", "guia.pdf", "MO/guia.pdf"},
        {"", "solto.pdf", "solto.pdf"},
        {"01/..x/", "a..pdf", "01/..x/a..pdf"},
        {"../", "a.pdf", std::nullopt},
        {"01/../../", "a.pdf", std::nullopt},
        {"01/", "..", std::nullopt},
        {"/etc/", "passwd", std::nullopt},
        {"", "/etc/passwd", std::nullopt},
        {"01/", "", std::nullopt},
        {"01/", "pasta/", std::nullopt},
        {"01/", std::string("a\0b", 3), std::nullopt},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(documentPathInside(c.caminho, c.nome), c.file) << c.caminho << " + " << c.nome;
}

// The fallback for systems without openat2 keeps to the folder as openat2 does.
TEST(DocumentTextTest, WithoutOpenat2LinksOutOfTheFolderAreRefused) {
    // The links cover four cases: an absolute target, a target that climbs out of arvore, a target
    // beside the link, and a directory link to the parent that is fine while the path stays
    // inside.
    qelm::testing::TempDir dir;
    const std::filesystem::path arvore = dir.path() / "arvore";
    qelm::testing::writeFile(arvore / "01/a.txt", "dentro");
    qelm::testing::writeFile(dir.path() / "fora.txt", "fora");
    std::filesystem::create_symlink("/etc/passwd", arvore / "01/senhas.txt");
    std::filesystem::create_symlink("../../fora.txt", arvore / "01/fora.txt");
    std::filesystem::create_symlink("a.txt", arvore / "01/atalho.txt");
    std::filesystem::create_directory_symlink("..", arvore / "01/acima");
    const int folder = ::open(arvore.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    struct Case {
        std::string relative;
        int error; // 0: opened
    };
    // "01/acima/01/a.txt" goes up to arvore and back down, so it opens. "01/acima/../fora.txt"
    // ends outside the folder and must fail with EXDEV, as the links out do.
    for (const Case& c : std::vector<Case>{{"01/a.txt", 0},
                                           {"01/atalho.txt", 0},
                                           {"01/acima/01/a.txt", 0},
                                           {"01/senhas.txt", EXDEV},
                                           {"01/fora.txt", EXDEV},
                                           {"01/acima/../fora.txt", EXDEV},
                                           {"01/nada.txt", ENOENT}}) {
        // errno is cleared so that a failure which sets no errno shows as 0 rather than as a
        // leftover value.
        errno = 0;
        const int fd = openResolvedBeneath(folder, c.relative, O_RDONLY);
        EXPECT_EQ(fd >= 0 ? 0 : errno, c.error) << c.relative;
        if (fd >= 0)
            ::close(fd);
    }
    ::close(folder);
}

} // namespace
} // namespace qelm::fulltext
