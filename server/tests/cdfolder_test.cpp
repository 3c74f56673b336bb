// Files of the CD folder: only plain files inside it, in any spelling of the
// path, answered whole, in part or as "not modified".

#include <server/cdfolder.h>
#include <server/httpdate.h>
#include <server/reply.h>
#include <testsupport/tempdir.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qelm::server {
namespace {

namespace fs = std::filesystem;

// Builds a request carrying only the two conditional-GET headers; cases leave one of them as an
// empty string to test the other on its own.
RequestHeaders validators(std::string ifNoneMatch, std::string ifModifiedSince = {}) {
    RequestHeaders request;
    request.ifNoneMatch = std::move(ifNoneMatch);
    request.ifModifiedSince = std::move(ifModifiedSince);
    return request;
}

// Builds a request with only Range and, when given, If-Range.
RequestHeaders ranged(std::string range, std::string ifRange = {}) {
    RequestHeaders request;
    request.range = std::move(range);
    request.ifRange = std::move(ifRange);
    return request;
}

class CdFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty base would make every path below relative to the working directory, so the test
        // stops before writing anything.
        ASSERT_FALSE(m_base.empty());
        m_cd = m_base / "cd";
        fs::create_directories(m_cd / "arvore" / "01");
        fs::create_directories(m_cd / "imagens");
        write(m_cd / "index.html", "<html>home</html>");
        write(m_cd / "arvore" / "01" / "et 0101.pdf", m_pdf);
        write(m_cd / ".hidden", "secret");
        write(m_base / "outside.txt", "outside the CD");
        // fora.txt links outside the folder by an absolute path, pasta-fora links to the base
        // folder itself, and inicio.html points back inside.
        fs::create_symlink(m_base / "outside.txt", m_cd / "imagens" / "fora.txt");
        fs::create_symlink(m_base, m_cd / "pasta-fora");
        fs::create_symlink(m_cd / "index.html", m_cd / "inicio.html");
        fs::create_directories(m_cd / ".git");
        write(m_cd / ".git" / "config", "hidden too");
        // Relative targets resolve from the link's own folder, so the second link reaches
        // cd/.git/config.
        fs::create_symlink(".hidden", m_cd / "aberto.txt");
        fs::create_symlink("../.git/config", m_cd / "imagens" / "config.txt");
        // A known modification time for the validators.
        struct timeval times[2] = {{1700000000, 0}, {1700000000, 0}};
        ::utimes((m_cd / "arvore" / "01" / "et 0101.pdf").c_str(), times);
    }

    // Binary mode writes the bytes unchanged, so the sizes checked later match m_pdf.size().
    static void write(const fs::path& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }

    // Each call opens the file again and builds its reply from that opened file. EXPECT rather
    // than ASSERT, because gtest's ASSERT macros need a function that returns void.
    Reply documentReply(const RequestHeaders& request) {
        CdFolder folder(m_cd);
        OpenedFile file;
        EXPECT_EQ(folder.open("/arvore/01/et 0101.pdf", file), FileLookup::Found);
        return cdFileReply(std::move(file), "/arvore/01/et 0101.pdf", request);
    }

    // A reply either holds its body in memory or points into an open file by offset and length.
    // pread reads at that offset without moving the file position.
    static std::string bodyOf(Reply& reply) {
        if (!reply.file.isOpen())
            return reply.body;
        std::string bytes(reply.length, '\0');
        EXPECT_EQ(::pread(reply.file.fd(), bytes.data(), bytes.size(), static_cast<off_t>(reply.offset)),
                  static_cast<ssize_t>(bytes.size()));
        return bytes;
    }

    // Declared before m_base, because members are initialised in declaration order and m_base
    // reads its path.
    qelm::testing::TempDir m_temporary;
    fs::path m_base = m_temporary.path();
    fs::path m_cd;
    // "%PDF-1.4 " is 9 bytes, so the digits sit at offsets 9 to 18 and the whole string is 52
    // bytes, ending in "%%EOF".
    const std::string m_pdf = "%PDF-1.4 0123456789 abcdefghijklmnopqrstuvwxyz %%EOF";
};

TEST_F(CdFolderTest, OpensPlainFilesInsideTheFolderOnly) {
    struct Case {
        const char* path;
        FileLookup lookup;
    };
    CdFolder folder(m_cd);
    // Links are judged by where they lead, and each spelling with ".", "..", a backslash or no
    // leading slash counts as BadPath.
    for (const Case& c : std::vector<Case>{
             {"/index.html", FileLookup::Found},
             {"/arvore/01/et 0101.pdf", FileLookup::Found},
             {"/inicio.html", FileLookup::Found}, // a link that stays inside
             {"/nada.html", FileLookup::NotFound},
             {"/arvore", FileLookup::NotFound}, // folders are never listed
             {"/arvore/", FileLookup::NotFound},
             {"/", FileLookup::NotFound},
             {"//etc/passwd", FileLookup::NotFound}, // an absolute path after the first "/"
             {"/.hidden", FileLookup::NotFound},
             {"/aberto.txt", FileLookup::NotFound},             // a link to a hidden file
             {"/imagens/config.txt", FileLookup::NotFound},     // a link into a hidden folder
             {"/imagens/fora.txt", FileLookup::NotFound},       // a link pointing out
             {"/pasta-fora/outside.txt", FileLookup::NotFound}, // a folder link pointing out
             {"/../outside.txt", FileLookup::BadPath},
             {"/arvore/../../outside.txt", FileLookup::BadPath},
             {"/arvore/./01/et 0101.pdf", FileLookup::BadPath},
             {"/arvore\\..\\..\\outside.txt", FileLookup::BadPath},
             {"/arvore/01/..", FileLookup::BadPath},
             {"index.html", FileLookup::BadPath},
             {"", FileLookup::BadPath},
         }) {
        OpenedFile file;
        EXPECT_EQ(folder.open(c.path, file), c.lookup) << c.path;
        // A lookup that fails must leave the out parameter closed.
        EXPECT_EQ(file.isOpen(), c.lookup == FileLookup::Found) << c.path;
    }
}

TEST_F(CdFolderTest, RefusesAFolderThatIsNotThere) {
    // Both a missing path and a path that is a plain file are rejected at construction.
    EXPECT_THROW(CdFolder(m_base / "no-such-folder"), std::runtime_error);
    EXPECT_THROW(CdFolder(m_cd / "index.html"), std::runtime_error);
}

TEST_F(CdFolderTest, SendsTheWholeFileWithItsValidators) {
    Reply reply = documentReply({});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(bodyOf(reply), m_pdf);
    EXPECT_EQ(reply.header("Content-Type"), "application/pdf");
    EXPECT_EQ(reply.header("Last-Modified"), formatHttpDate(1700000000));
    // The ETag is built from the size and the modification time times 10^9, as entityTag takes
    // them.
    EXPECT_EQ(reply.header("ETag"), entityTag(m_pdf.size(), 1700000000ll * 1000000000));
    EXPECT_EQ(reply.header("Accept-Ranges"), "bytes");
}

TEST_F(CdFolderTest, AnswersNotModifiedWhenTheClientsCopyIsCurrent) {
    const std::string tag = entityTag(m_pdf.size(), 1700000000ll * 1000000000);
    struct Case {
        RequestHeaders request;
        int status;
    };
    // A matching tag, a weak form of it, a list that contains it or "*" all give 304; a date at or
    // after the modification time does too, unless that date lies in the future.
    for (const Case& c : std::vector<Case>{
             {validators(tag), 304},
             {validators("W/" + tag), 304},
             {validators("\"other\", " + tag), 304},
             {validators("*"), 304},
             {validators("\"other\""), 200},
             // If-None-Match decides alone when both are sent
             {validators("\"other\"", formatHttpDate(1800000000)), 200},
             {validators({}, formatHttpDate(1700000000)), 304},
             {validators({}, formatHttpDate(1750000000)), 304},
             {validators({}, formatHttpDate(1600000000)), 200},
             // a date still to come (a wrong clock, a forged header) is no proof of a current copy
             {validators({}, formatHttpDate(std::time(nullptr) + 86400)), 200},
             {validators({}, formatHttpDate(4100000000)), 200},
             {validators({}, "not a date"), 200},
         }) {
        // A new reply per case, since each reply takes ownership of its own opened file.
        Reply reply = documentReply(c.request);
        EXPECT_EQ(reply.status, c.status) << c.request.ifNoneMatch << " / " << c.request.ifModifiedSince;
        // A 304 carries no body, but it must still repeat the tag so the client can keep
        // validating its copy.
        if (c.status == 304) {
            EXPECT_FALSE(reply.file.isOpen());
            EXPECT_EQ(reply.header("ETag"), tag);
        }
    }
}

TEST_F(CdFolderTest, SendsOneRangeOfBytes) {
    const std::string size = std::to_string(m_pdf.size());
    // bytes=9-18 covers 10 bytes, exactly the digits, and Content-Range reports them against the
    // 52-byte total.
    Reply part = documentReply(ranged("bytes=9-18"));
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(bodyOf(part), "0123456789");
    EXPECT_EQ(part.header("Content-Range"), "bytes 9-18/" + size);

    Reply tail = documentReply(ranged("bytes=-5"));
    EXPECT_EQ(tail.status, 206);
    EXPECT_EQ(bodyOf(tail), "%%EOF");

    Reply past = documentReply(ranged("bytes=9999-"));
    EXPECT_EQ(past.status, 416);
    EXPECT_EQ(past.header("Content-Range"), "bytes */" + size);
    EXPECT_FALSE(past.file.isOpen());

    // More than one range is not split into parts; the whole file comes back as 200.
    Reply several = documentReply(ranged("bytes=0-1,4-5"));
    EXPECT_EQ(several.status, 200);
    EXPECT_EQ(bodyOf(several), m_pdf);
}

// If-Range must match exactly: the strong tag or the exact modification date keeps the range,
// while a weak tag or any other value sends the whole file.
TEST_F(CdFolderTest, SendsTheRangeOnlyForTheVersionIfRangeNames) {
    const std::string tag = entityTag(m_pdf.size(), 1700000000ll * 1000000000);
    EXPECT_EQ(documentReply(ranged("bytes=0-3", tag)).status, 206);
    EXPECT_EQ(documentReply(ranged("bytes=0-3", formatHttpDate(1700000000))).status, 206);
    EXPECT_EQ(documentReply(ranged("bytes=0-3", "\"an-older-version\"")).status, 200);
    EXPECT_EQ(documentReply(ranged("bytes=0-3", "W/" + tag)).status, 200);
    EXPECT_EQ(documentReply(ranged("bytes=0-3", formatHttpDate(1600000000))).status, 200);
}

TEST(ErrorReply, SaysWhatWentWrongWithTheStatus) {
    // Each status gets an HTML page whose title begins with the status number.
    for (int status : {400, 404, 405, 414, 416, 500}) {
        Reply reply = errorReply(status);
        EXPECT_EQ(reply.status, status);
        EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=utf-8");
        EXPECT_NE(reply.body.find("<title>" + std::to_string(status) + " "), std::string::npos) << reply.body;
        EXPECT_NE(reply.body.find("<h1"), std::string::npos);
    }
    EXPECT_NE(errorReply(404).body.find("Página não encontrada"), std::string::npos);
}

TEST(RedirectReply, PointsAtTheDocument) {
    // The target is passed to Location exactly as given.
    Reply reply = redirectReply("/arvore/01/010100/et010101.pdf");
    EXPECT_EQ(reply.status, 302);
    EXPECT_EQ(reply.header("Location"), "/arvore/01/010100/et010101.pdf");
}

} // namespace
} // namespace qelm::server
