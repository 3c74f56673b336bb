/*
 * Checks four pieces of the viewer's text handling against tables of inputs: in-place decoding of
 * percent escapes for accented letters, escaping of HTML attribute values with and without quotes,
 * character-based slicing and number parsing, and writing page files. Each table row is run
 * through the function under test, and the row's input is streamed into the failure message so a
 * broken case names itself. The page file tests work in a temporary folder and count its entries
 * to show that no stray file is left behind.
 */
#include <testsupport/files.h>
#include <testsupport/tempdir.h>

#include <viewer/acentdecoder.h>
#include <viewer/htmlattribute.h>
#include <viewer/pagefile.h>
#include <viewer/text.h>
#include <viewer/viewererror.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qelm::viewer {
namespace {

// Only upper-case hex escapes of letters in the decoder's table become characters. Lower-case hex
// such as %d5, escapes of other bytes and a cut-off %E stay as they are. In %%E1% only the middle
// escape is decoded, and %25E1 is unchanged because %25 is not in the table and E1 has no % of its
// own.
TEST(ViewerAcentDecoder, DecodesOnlyTheUpperCaseLetterEscapes) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"caf%E9+com+leite%2C", "café+com+leite%2C"},
        {"%C3%C2%D5", "ÃÂÕ"},
        {"%d5", "%d5"},
        {"%E1%E9%ED%F3%FA%E2%EA%EE%F4%FB", "áéíóúâêîôû"},
        {"%E0%E8%EC%F2%F9%E4%EB%EF%F6%FC", "àèìòùäëïöü"},
        {"%E3%F5%E7%C1%C3%D5%C7%C9%CD%C2", "ãõçÁÃÕÇÉÍÂ"},
        {"%20%27%3D%C0%FF%D1", "%20%27%3D%C0%FF%D1"}, // not letters of the table
        {"%%E1%", "%á%"},
        {"%E", "%E"},
        {"%25E1", "%25E1"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(ConvertAcentHexToDec(text), c.out) << c.in;
        // The argument must equal the expected text afterwards too, so the function both rewrites
        // its argument and returns the decoded text.
        EXPECT_EQ(text, c.out) << "the argument itself is decoded: " << c.in;
    }
}

// Quoted output turns quotes, & and < into references but keeps blanks and >, which cannot end a
// quoted value. Unquoted output also writes space, tab, LF, CR, form feed and > as references, for
// example a space becomes &#32;.
TEST(ViewerHtmlAttribute, WritesOnlyTheCharactersThatEndAValueAsReferences) {
    struct Case {
        const char* in;
        const char* quoted;
        const char* unquoted;
    } cases[] = {
        // Ordinary codes and paths come out as they went in.
        {"*010101", "*010101", "*010101"},
        {"/cd/arvore/01/010100/et010101.pdf", "/cd/arvore/01/010100/et010101.pdf", "/cd/arvore/01/010100/et010101.pdf"},
        {"/root/system/tm.html?M010100000?n=2", "/root/system/tm.html?M010100000?n=2",
         "/root/system/tm.html?M010100000?n=2"},
        {"Ação=#%+;", "Ação=#%+;", "Ação=#%+;"},
        {"", "", ""},
        // A quote would end the value and let the rest be read as attributes.
        {"a.pdf' onmouseover='alert(1)", "a.pdf&#39; onmouseover=&#39;alert(1)",
         "a.pdf&#39;&#32;onmouseover=&#39;alert(1)"},
        {"a\" b", "a&quot; b", "a&quot;&#32;b"},
        // A reference already in the data stays data.
        {"&amp;&#39;", "&amp;amp;&amp;#39;", "&amp;amp;&amp;#39;"},
        {"<script>", "&lt;script>", "&lt;script&gt;"},
        // Blanks and ">" end only a value without quotes.
        {"a b\tc\nd\re\ff>", "a b\tc\nd\re\ff>", "a&#32;b&#9;c&#10;d&#13;e&#12;f&gt;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quotedAttribute(c.in), c.quoted) << c.in;
        EXPECT_EQ(unquotedAttribute(c.in), c.unquoted) << c.in;
    }
}

// Lengths and positions count characters, not bytes: "ação" is 4 long though its UTF-8 takes 6
// bytes. mid is 1-based, so mid("açãoé", 3, 2) gives the third and fourth characters "ão". A start
// past the end gives empty text, and a count that runs past the end is cut short.
TEST(ViewerText, CharacterPositionsAndNumbers) {
    EXPECT_EQ(text::length("ação"), 4u);
    EXPECT_EQ(text::left("ação", 2), "aç");
    EXPECT_EQ(text::left("ab", 4), "ab");
    EXPECT_EQ(text::mid("açãoé", 3, 2), "ão");
    EXPECT_EQ(text::mid("01", 3, 2), "");
    EXPECT_EQ(text::mid("010", 3, 2), "0");

    struct Case {
        const char* text;
        double value;
    } numbers[] = {
        {"0", 0},     {"3", 3},    {"  2", 2},  {"1a", 1}, {"x", 0}, {"", 0},      {"-1", -1},
        {"1.5", 1.5}, {".5", 0.5}, {"2e1", 20}, {"2e", 2}, {"+", 0}, {"1e999", 0},
    };
    // numericValue reads the leading number and ignores the rest: blanks before it are skipped,
    // "1a" gives 1, and "2e" gives 2 because an exponent without digits is dropped. Text with no
    // number, and "1e999", which overflows a double, give 0.
    for (const Case& c : numbers)
        EXPECT_EQ(text::numericValue(c.text), c.value) << c.text;
    EXPECT_EQ(text::integerText(1), "1");
}

class ViewerPageFile : public ::testing::Test {
protected:
    // Counts files and folders directly inside the temporary folder, so the tests can prove that
    // nothing besides the expected entry is left.
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_dir), {}));
    }

    qelm::testing::TempDir m_folder;
    // Initialised from m_folder, which must be declared above it so that it is constructed first.
    std::filesystem::path m_dir = m_folder.path();
};

// The UTF-8 ç is written as the single byte 0xE7. The CR LF inside the text is kept, and one more
// CR LF is added at the end. The second write replaces the file rather than appending to it, and
// the single entry shows that no temporary file remains.
TEST_F(ViewerPageFile, WritesTheTextInTheLatinCodePageAndOneLineEnd) {
    std::string path = (m_dir / "tp.html").string();
    writePageFile(path, "<b>Preço</b>\r\nfim");
    EXPECT_EQ(qelm::testing::readFile(path), "<b>Pre\xE7o</b>\r\nfim\r\n");
    writePageFile(path, "segunda");
    EXPECT_EQ(qelm::testing::readFile(path), "segunda\r\n");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(ViewerPageFile, AFailedWriteLeavesNoFileBehind) {
    // A parent folder that does not exist makes the write throw ViewerError.
    EXPECT_THROW(writePageFile((m_dir / "missing" / "tp.html").string(), "x"), ViewerError);
    // A folder where the page should be: the rename fails and the temporary file goes.
    std::filesystem::create_directory(m_dir / "tm.html");
    try {
        writePageFile((m_dir / "tm.html").string(), "x");
        ADD_FAILURE() << "no error";
    } catch (const ViewerError& error) {
        // The message must name the page that could not be written.
        EXPECT_NE(std::string(error.what()).find("tm.html"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "tm.html"));
    // Only the blocking folder remains, so the temporary file written before the failed rename was
    // removed.
    EXPECT_EQ(entries(), 1u);
}

} // namespace
} // namespace qelm::viewer
