// qelmupdate end to end: the sample CD as edition 1 (installed) and edition 2
// (prices up, a document changed, one added), published with the build's test
// key and served on loopback; every way a package or a server can be wrong,
// and a run killed at any moment, leaves edition 1 installed and working.

#include <update/edition.h>
#include <update/hash.h>
#include <update/keys.h>
#include <update/manifest.h>
#include <update/updater.h>

#include <testsupport/backgroundprogram.h>
#include <testsupport/files.h>
#include <testsupport/programrun.h>
#include <testsupport/tempdir.h>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using qelm::testing::BackgroundProgram;
using qelm::testing::ProgramRun;
using qelm::testing::readFile;
using qelm::testing::runProgram;
using qelm::testing::writeFile;

// Runs the statements through sqlite3_exec and copies the error text before sqlite3_free releases
// it. The handle is closed before the status is asserted, so a failing statement still closes the
// database. An ASSERT here returns only from this helper, not from the calling test.
void sql(const fs::path& catalogue, const std::string& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(catalogue.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int status = sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error);
    const std::string why = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(status, SQLITE_OK) << why;
}

// A price of -1 means no row was read, so expectCatalogueOpens, which needs a price above 0, fails
// on an empty or unreadable catalogue.
struct PriceRow {
    std::string code;
    double price = -1;
};

// Takes the first row with a positive price in rowid order, so two calls on editions that keep row
// order compare the same product. When no row comes back it returns the default row with price -1.
PriceRow firstPrice(const fs::path& catalogue) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(catalogue.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT codigo, preco FROM tabela_precos WHERE preco > 0 ORDER BY rowid LIMIT 1", -1,
                       &statement, nullptr);
    PriceRow row;
    if (sqlite3_step(statement) == SQLITE_ROW)
        row = {reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), sqlite3_column_double(statement, 1)};
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return row;
}

// The catalogue still opens whole, with its price rows.
void expectCatalogueOpens(const fs::path& catalogue) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(catalogue.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // quick_check returns a single row reading "ok" when it finds no damage; anything else in that
    // first row fails the test.
    sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "ok");
    sqlite3_finalize(statement);
    sqlite3_close(db);
    EXPECT_GT(firstPrice(catalogue).price, 0);
}

// A copy of the sample CD as the edition (number, reference).
void makeEdition(const fs::path& from, const fs::path& to, int number, const std::string& reference) {
    // copy_symlinks copies links as links instead of copying what they point at.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // Leaves exactly one edicao row: for number 2 and reference "2026-12" it is ('Catálogo', 2,
    // '2026-12', '2026-12-02'). The installed folder the tests expect for edition 2,
    // edicoes/2026-12-2, pairs that reference with that number.
    sql(to / "dbqelmcd.swd", "CREATE TABLE IF NOT EXISTS edicao (titulo TEXT, numero INTEGER, referencia TEXT, "
                             "publicacao TEXT); DELETE FROM edicao; INSERT INTO edicao VALUES ('Catálogo', " +
                                 std::to_string(number) + ", '" + reference + "', '" + reference + "-02');");
}

// Publishing into an output that already holds a package adds the edition to it, which is how
// package12 comes to carry editions 1 and 2.
ProgramRun publish(const fs::path& cd, const fs::path& output, const std::string& key = QELM_EDITION_KEY) {
    return runProgram(QELM_QELMCAT, {"publicar", cd.string(), output.string(), "--chave", key});
}

// The editions every test serves, made once.
struct Editions {
    qelm::testing::TempDir dir{"qelm-update-editions"};
    fs::path cd1, cd2, cd3, package12, package1;
    std::string changedDocument;

    // Builds cd1 from the sample CD, cd2 from cd1, and cd3 from cd2, so each edition carries its
    // predecessor's changes. Errors are thrown, not asserted, so the first test to call editions()
    // fails with the publishing output.
    Editions() {
        cd1 = dir.path() / "cd1";
        cd2 = dir.path() / "cd2";
        cd3 = dir.path() / "cd3";
        makeEdition(QELM_CD_FOLDER, cd1, 1, "2026-11");
        makeEdition(cd1, cd2, 2, "2026-12");
        // Prices rise by 10%. The first test checks the installed price against oldPrice * 1.1
        // using this factor.
        sql(cd2 / "dbqelmcd.swd", "UPDATE tabela_precos SET preco = preco * 1.1;");
        // changedDocument is whichever regular file the iterator yields first under arvore. It is
        // stored relative to cd2 so the same path can be looked up in the installed folder and in
        // the manifest.
        for (const auto& entry : fs::recursive_directory_iterator(cd2 / "arvore"))
            if (entry.is_regular_file()) {
                changedDocument = entry.path().lexically_relative(cd2).string();
                break;
            }
        writeFile(cd2 / changedDocument, readFile(cd2 / changedDocument) + "\n% revisto na edição 2\n");
        // The 300000-byte new file sets the floor the first test puts on the downloaded bytes,
        // since it can only arrive over the network.
        writeFile(cd2 / "arvore/novo.pdf", std::string(300000, 'n'));
        // cd3 drops novo.pdf again, so edition 3 differs from edition 2 by a removed file.
        makeEdition(cd2, cd3, 3, "2027-01");
        fs::remove(cd3 / "arvore/novo.pdf");
        package12 = dir.path() / "pacote12";
        package1 = dir.path() / "pacote1";
        // package12 gets cd1 then cd2 in that order, so it holds edition 1's objects plus edition
        // 2's. package1 holds edition 1 alone and serves the older-edition refusal.
        for (const auto& [cd, output] : {std::pair{cd1, package12}, {cd2, package12}, {cd1, package1}}) {
            const ProgramRun run = publish(cd, output);
            if (run.exitCode != 0)
                throw std::runtime_error("publicar: " + run.err);
        }
    }
};

// A function-local static is built on first use and shared by every test in the process. Tests
// must therefore copy a package before changing it, as spoiledPackage and the edition 3 test do.
Editions& editions() {
    static Editions shared;
    return shared;
}

class Server final {
public:
    // Members are built in declaration order: m_dir, then m_log, then m_program. m_log must exist
    // before arguments() reads it to start the server.
    explicit Server(const fs::path& folder, const std::string& fault = "nenhuma",
                    const std::vector<std::string>& tls = {})
        : m_log(m_dir.path() / "registro"),
          m_program(QELM_PYTHON3, arguments(folder, fault, tls), m_dir.path() / "servidor") {
        // The server announces itself with a line starting "servidor: ". If that line does not
        // appear within 10 s, the constructor throws with the server's stderr.
        if (!m_program.waitForOutput("servidor: ", std::chrono::seconds(10)))
            throw std::runtime_error("the test server did not start: " + m_program.err());
        const std::string out = m_program.out();
        // The URL runs from the first "http" up to the end of that line, so an https address is
        // taken the same way.
        const std::size_t at = out.find("http");
        m_url = out.substr(at, out.find('\n', at) - at);
    }
    const std::string& url() const { return m_url; }
    // The request lines: "path range bytes".
    std::string log() const { return fs::exists(m_log) ? readFile(m_log) : std::string(); }

private:
    // Builds the server's command line from the shared folder, the fault name and the log path.
    // When tls is given it must hold two entries, certificate first and key second; at() throws if
    // there are fewer.
    std::vector<std::string> arguments(const fs::path& folder, const std::string& fault,
                                       const std::vector<std::string>& tls) const {
        std::vector<std::string> words{QELM_TEST_SERVER, folder.string(), "--falha", fault,
                                       "--registro",     m_log.string()};
        if (!tls.empty())
            words.insert(words.end(), {"--tls", tls.at(0), tls.at(1)});
        return words;
    }

    qelm::testing::TempDir m_dir{"qelm-update-server"};
    fs::path m_log;
    BackgroundProgram m_program;
    std::string m_url;
};

class UpdateTest : public ::testing::Test {
protected:
    // Each test gets its own QELM_ROOT and XDG_DATA_HOME inside its temp dir; setenv with
    // overwrite 1 replaces the previous test's values. The kill-point test calls SetUp again to
    // reinstall edition 1 after removing root.
    void SetUp() override {
        root = dir.path() / "root";
        ::setenv("QELM_ROOT", root.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir.path() / "xdg").c_str(), 1);
        // edition 1 installed from its CD, as setup leaves it
        fs::create_directories(root / "system");
        // Only the catalogue and edicao.pub are copied into system. Edition 1's other files stay
        // in cd1, which the updater is pointed at as --app-dir.
        fs::copy_file(editions().cd1 / "dbqelmcd.swd", root / "system/dbqelmcd.swd");
        fs::copy_file(editions().cd1 / "edicao.pub", root / "system/edicao.pub");
    }

    ProgramRun update(std::vector<std::string> arguments) const {
        // Every run is started from cd1's qelmupdate with --app-dir cd1 and --espera 3 put ahead
        // of the test's own arguments.
        arguments.insert(arguments.begin(), {"--app-dir", editions().cd1.string(), "--espera", "3"});
        return runProgram((editions().cd1 / "qelmupdate").string(), arguments);
    }

    long long installed() const {
        // Reads the edition row of the installed catalogue; 0 stands for a catalogue without a
        // readable edition.
        const std::optional<qelm::update::Edition> edition = qelm::update::readEdition(root / "system/dbqelmcd.swd");
        return edition ? edition->numero : 0;
    }

    std::string catalogueHash() const { return qelm::update::sha256File(root / "system/dbqelmcd.swd"); }

    // Nothing installed changed: edition 1's catalogue, no new edition, no menu entry moved.
    void expectEditionOneUntouched(const std::string& before) const {
        // A byte-for-byte hash catches any write to the installed catalogue, even one that keeps
        // the edition number.
        EXPECT_EQ(catalogueHash(), before);
        EXPECT_EQ(installed(), 1);
        EXPECT_FALSE(fs::exists(root / "edicoes/2026-12-2"));
        EXPECT_FALSE(fs::exists(root / "edicoes/atual"));
    }

    void expectEditionTwoInstalled() const {
        EXPECT_EQ(installed(), 2);
        const fs::path folder = root / "edicoes/2026-12-2";
        // The atual file holds the current folder with a trailing slash and a newline. After
        // --voltar the first test expects cd1's folder written the same way.
        EXPECT_EQ(readFile(root / "edicoes/atual"), folder.string() + "/\n");
        // The changed document must match cd2's copy, proving the edition 2 bytes were delivered
        // and not edition 1's.
        EXPECT_EQ(readFile(folder / editions().changedDocument), readFile(editions().cd2 / editions().changedDocument));
        EXPECT_TRUE(fs::exists(folder / "qelmview"));
        EXPECT_FALSE(fs::exists(root / "atualizacao/troca"));
        std::string entries;
        // All menu entries written under xdg/applications are concatenated. The new folder must
        // appear as X-Talvora-Pasta, and the cd1 path must not appear anywhere in them.
        for (const auto& entry : fs::directory_iterator(dir.path() / "xdg/applications"))
            entries += readFile(entry.path());
        EXPECT_NE(entries.find("X-Talvora-Pasta=" + folder.string() + "/"), std::string::npos) << entries;
        EXPECT_EQ(entries.find(editions().cd1.string()), std::string::npos) << entries;
    }

    // A package of edition 2 to spoil: the published one copied.
    fs::path spoiledPackage() const {
        // The copy always goes to dir/pacote. The refusal test removes it after each case so the
        // next case copies into an empty place.
        const fs::path copy = dir.path() / "pacote";
        fs::copy(editions().package12, copy, fs::copy_options::recursive);
        return copy;
    }

    qelm::testing::TempDir dir{"qelm-update"};
    fs::path root;
};

TEST_F(UpdateTest, TakesEditionTwoDownloadingOnlyItsChangesAndGoesBackAndForth) {
    // package12 served with no fault.
    const Server server(editions().package12);
    const double oldPrice = firstPrice(root / "system/dbqelmcd.swd").price;
    const ProgramRun run = update({server.url()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // The output must include the downloading message and the message about an open viewer.
    EXPECT_NE(run.out.find("baixando"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("visualizador aberto continua"), std::string::npos) << run.out;
    expectEditionTwoInstalled();
    EXPECT_NEAR(firstPrice(root / "system/dbqelmcd.swd").price, oldPrice * 1.1, 1e-6);
    // The changed document, the new one and the catalogue's changed parts:
    // a small share of the package came over the network.
    std::uint64_t downloaded = 0;
    // Each log line holds three whitespace-separated fields; the third is the byte count sent, and
    // the loop sums it over every request.
    std::istringstream requests(server.log());
    for (std::string path, range, bytes; requests >> path >> range >> bytes;)
        downloaded += std::stoull(bytes);
    std::uint64_t package = 0;
    // The package size is the sum of every file size in the manifest. The download must stay under
    // a quarter of it yet exceed 300000, the size of novo.pdf alone.
    for (const auto& file : qelm::update::parseManifest(readFile(editions().package12 / "manifesto")).files)
        package += file.size;
    EXPECT_LT(downloaded, package / 4) << server.log();
    EXPECT_GT(downloaded, 300000u) << server.log();

    // A second run against the same server must succeed and report that the installed edition is
    // already the newest.
    const ProgramRun again = update({server.url()});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("já é a mais recente"), std::string::npos) << again.out;

    // --voltar points atual back at cd1 and reinstalls edition 1's catalogue. The next run then
    // takes edition 2 again from the same server.
    const ProgramRun back = update({"--voltar"});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(installed(), 1);
    EXPECT_EQ(readFile(root / "edicoes/atual"), editions().cd1.string() + "/\n");
    const ProgramRun forward = update({server.url()});
    ASSERT_EQ(forward.exitCode, 0) << forward.err;
    expectEditionTwoInstalled();
}

TEST_F(UpdateTest, PublishingTheNextEditionKeepsTheFilesThatDidNotChange) {
    const fs::path output = dir.path() / "saida";
    ASSERT_EQ(publish(editions().cd1, output).exitCode, 0);
    // Records each object's modification time after the first publish so the second publish can be
    // checked for rewrites.
    std::map<fs::path, fs::file_time_type> first;
    for (const auto& entry : fs::recursive_directory_iterator(output / "objetos"))
        if (entry.is_regular_file())
            first[entry.path()] = entry.last_write_time();
    // The 20 ms pause lets a rewritten object get a different timestamp from the one recorded.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const ProgramRun second = publish(editions().cd2, output);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    std::size_t added = 0;
    for (const auto& entry : fs::recursive_directory_iterator(output / "objetos")) {
        if (!entry.is_regular_file())
            continue;
        const auto kept = first.find(entry.path());
        if (kept == first.end())
            ++added;
        else
            EXPECT_EQ(entry.last_write_time(), kept->second) << entry.path(); // not written again
    }
    // The objects now on disk must equal the first set plus the added ones. Any edition 1 object
    // deleted by the second publish would break this count.
    EXPECT_EQ(first.size() + added, [&] {
        std::size_t count = 0;
        for (const auto& entry : fs::recursive_directory_iterator(output / "objetos"))
            count += entry.is_regular_file();
        return count;
    }());
    // The changed document, the new one and a few of the catalogue's parts.
    EXPECT_GE(added, 3u);
    EXPECT_LT(added, 30u);
    EXPECT_NE(second.out.find("nº 2"), std::string::npos) << second.out;
    // The same edition again is refused: readers would refuse it.
    EXPECT_NE(publish(editions().cd2, output).exitCode, 0);
}

TEST_F(UpdateTest, TheViewerOfTheNewFolderShowsTheNewPrices) {
    // Runs rgsvr.swd with /s on halvik.so from cd1 and must succeed before the viewer is run.
    const ProgramRun registration =
        runProgram((editions().cd1 / "rgsvr.swd").string(), {"/s", (editions().cd1 / "halvik.so").string()});
    ASSERT_EQ(registration.exitCode, 0) << registration.err;
    const Server server(editions().package12);
    ASSERT_EQ(update({server.url()}).exitCode, 0);
    const PriceRow row = firstPrice(root / "system/dbqelmcd.swd");
    const fs::path folder = root / "edicoes/2026-12-2";
    // Asks the new folder's viewer for the page of the first six characters of the product code.
    // The first line of its output is the path of the file it wrote.
    const ProgramRun page = runProgram((folder / "qelmview").string(), {"page", "tp", row.code.substr(0, 6)});
    ASSERT_EQ(page.exitCode, 0) << page.err;
    char price[32];
    // Formats the price the way the page shows it: 13.2 becomes "13.20", then the point becomes a
    // comma, giving "13,20".
    std::snprintf(price, sizeof price, "%.2f", row.price);
    std::string shown = price;
    shown[shown.find('.')] = ',';
    EXPECT_NE(readFile(page.out.substr(0, page.out.find('\n'))).find(shown), std::string::npos) << shown;
}

TEST_F(UpdateTest, TheAddressComesFromTheSystemFolderSetting) {
    const Server server(editions().package12);
    // With no address on the command line and no setting file, the run exits with 1.
    EXPECT_EQ(update({}).exitCode, 1); // no address anywhere: refused, saying so
    // The address goes in system/atualizacao.url, with a trailing newline.
    writeFile(root / "system/atualizacao.url", server.url() + "\n");
    const ProgramRun run = update({});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(installed(), 2);
}

// Each spoiling of the package, and the words the refusal must say.
TEST_F(UpdateTest, RefusesEveryPackageThatIsNotTheSignedNewerEdition) {
    // Each case must leave the catalogue byte-for-byte as it is now.
    const std::string before = catalogueHash();
    // Finds the object stored for a manifest path through its sha256, and throws when the manifest
    // lists no such path.
    const auto objectOf = [](const fs::path& package, const std::string& path) {
        const qelm::update::Manifest manifest = qelm::update::parseManifest(readFile(package / "manifesto"));
        for (const auto& file : manifest.files)
            if (file.path == path)
                return package / qelm::update::objectPath(file.sha256);
        throw std::runtime_error("no file " + path);
    };
    // Writes the manifest and signs it with the build's test key. The signature then checks out,
    // so only the manifest's content is left to be refused.
    const auto signWithTestKey = [](const fs::path& package, const std::string& manifest) {
        writeFile(package / "manifesto", manifest);
        writeFile(package / "manifesto.sig",
                  qelm::update::sign(manifest, qelm::update::readSecretKey(QELM_EDITION_KEY)));
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"manifest changed after signing",
         [](const fs::path& p) { writeFile(p / "manifesto", readFile(p / "manifesto") + "titulo\tOutro\n"); },
         "alterado depois de assinado"},
        {"signed by another key",
         [&](const fs::path& p) {
             // A fresh key pair in its own temp dir signs the unchanged manifest, giving a valid
             // signature from the wrong key.
             qelm::testing::TempDir other;
             qelm::update::generateKeyPair(other.path());
             writeFile(p / "manifesto.sig",
                       qelm::update::sign(readFile(p / "manifesto"),
                                          qelm::update::readSecretKey(other.path() / "edicao.chave")));
         },
         "outra chave"},
        {"no signature", [](const fs::path& p) { fs::remove(p / "manifesto.sig"); }, "não tem assinatura"},
        {"a file changed after signing",
         [&](const fs::path& p) {
             const fs::path object = objectOf(p, editions().changedDocument);
             std::string bytes = readFile(object);
             // Flips the lowest bit of the middle byte, so the size stays right and only the hash
             // can tell.
             bytes[bytes.size() / 2] ^= 1;
             writeFile(object, bytes);
         },
         "não confere"},
        {"a part of the catalogue changed after signing",
         [](const fs::path& p) {
             // Flips the first byte of every part object of every file that has parts.
             const qelm::update::Manifest manifest = qelm::update::parseManifest(readFile(p / "manifesto"));
             for (const auto& file : manifest.files)
                 for (const auto& part : file.parts) {
                     const fs::path object = p / qelm::update::objectPath(part.sha256);
                     std::string bytes = readFile(object);
                     bytes[0] ^= 1;
                     writeFile(object, bytes);
                 }
         },
         "não confere"},
        {"a file larger than its manifest says",
         [&](const fs::path& p) {
             // Four bytes appended to novo.pdf's object make it longer than its manifest entry.
             const fs::path object = objectOf(p, "arvore/novo.pdf");
             writeFile(object, readFile(object) + "mais");
         },
         "mais bytes do que o manifesto"},
        {"a path leaving the edition folder",
         [&](const fs::path& p) {
             // Appends an entry whose path is ../fora and re-signs, so only the path check can
             // refuse it; the next case does the same with /etc/x.
             signWithTestKey(p, readFile(p / "manifesto") + "arquivo\t" + std::string(64, 'a') + "\t1\t../fora\n");
         },
         "sai da pasta"},
        {"an absolute path",
         [&](const fs::path& p) {
             signWithTestKey(p, readFile(p / "manifesto") + "arquivo\t" + std::string(64, 'a') + "\t1\t/etc/x\n");
         },
         "absoluto"},
        {"a catalogue of another edition than announced",
         [&](const fs::path& p) {
             std::string manifest = readFile(p / "manifesto");
             // "numero\t2" is 8 characters (6 letters, a tab and a digit). All of them are
             // replaced, so the manifest announces edition 7 while the catalogue is still edition
             // 2.
             manifest.replace(manifest.find("numero\t2"), 8, "numero\t7");
             signWithTestKey(p, manifest);
         },
         "não é a edição que o manifesto anuncia"},
    };
    // Each case gets a fresh copy of the package, its own server and its own run, each expected to
    // end with exit code 1, a refusal naming the fault, and edition 1 untouched.
    for (const Case& spoiled : cases) {
        SCOPED_TRACE(spoiled.name);
        const fs::path package = spoiledPackage();
        spoiled.spoil(package);
        const Server server(package);
        const ProgramRun run = update({server.url()});
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_NE(run.err.find(spoiled.said), std::string::npos) << run.err;
        expectEditionOneUntouched(before);
        fs::remove_all(package);
        // Removes whatever a case downloaded, so the next case fetches from its own spoiled
        // package instead of reusing objects left in atualizacao/objetos.
        fs::remove_all(root / "atualizacao/objetos");
    }
}

TEST_F(UpdateTest, RefusesAnOlderEditionAndCallsTheSameOneCurrent) {
    const Server newer(editions().package12);
    ASSERT_EQ(update({newer.url()}).exitCode, 0);
    const std::string before = catalogueHash();
    // package1 announces edition 1 while edition 2 is installed. The run must refuse it as older
    // and leave the catalogue's hash unchanged.
    const Server older(editions().package1);
    const ProgramRun replay = update({older.url()});
    EXPECT_EQ(replay.exitCode, 1) << replay.out;
    EXPECT_NE(replay.err.find("mais antiga"), std::string::npos) << replay.err;
    EXPECT_EQ(catalogueHash(), before);
    EXPECT_EQ(installed(), 2);
}

// A fault name passed to the test server, the exit code the run must end with, and words its
// stderr must contain.
struct ServerFault {
    const char* fault;
    int exitCode;
    const char* said;
};

TEST_F(UpdateTest, ServerFaultsChangeNothingAndTheNextRunFinishes) {
    const std::string before = catalogueHash();
    // The first two faults end with exit code 1, the last two with exit code 2.
    const ServerFault faults[] = {
        {"redirecionar-fora", 1, "outro servidor"},
        {"sem-fim", 1, "mais bytes do que o manifesto"},
        {"parar", 2, "parou de mandar dados"},
        {"fechar", 2, "a próxima execução continua"},
    };
    // Every fault must leave edition 1 untouched. Files left partly downloaded by the earlier
    // faults stay in place for the run against the good server.
    for (const ServerFault& fault : faults) {
        SCOPED_TRACE(fault.fault);
        const Server server(editions().package12, fault.fault);
        const ProgramRun run = update({server.url()});
        EXPECT_EQ(run.exitCode, fault.exitCode) << run.out << run.err;
        EXPECT_NE(run.err.find(fault.said), std::string::npos) << run.err;
        expectEditionOneUntouched(before);
    }
    // The halves the stalled and cut transfers left are taken on with ranges.
    const Server good(editions().package12);
    const ProgramRun run = update({good.url()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A "bytes=" in the log shows the good server was asked for a range to continue a partial
    // file.
    EXPECT_NE(good.log().find("bytes="), std::string::npos) << good.log();
    expectEditionTwoInstalled();
}

TEST_F(UpdateTest, HttpsRefusesACertificateTheSystemDoesNotTrust) {
    const fs::path certificate = dir.path() / "servidor.pem";
    const fs::path key = dir.path() / "servidor.key";
    const ProgramRun made =
        runProgram("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                               "-keyout", key.string(), "-out", certificate.string()});
    ASSERT_EQ(made.exitCode, 0) << "openssl (Debian package openssl) made no certificate: " << made.err;
    const std::string before = catalogueHash();
    const Server server(editions().package12, "nenhuma", {certificate.string(), key.string()});
    ASSERT_EQ(server.url().rfind("https://", 0), 0u) << server.url();
    const ProgramRun run = update({server.url()});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("certificado"), std::string::npos) << run.err;
    expectEditionOneUntouched(before);
}

TEST_F(UpdateTest, AServerIgnoringRangesOrRedirectingToItselfStillGivesTheEdition) {
    {
        // The cut run must end with exit code 2, leaving partial files. The server is stopped
        // before the next one starts.
        const Server cut(editions().package12, "fechar");
        ASSERT_EQ(update({cut.url()}).exitCode, 2);
    }
    // This server answers in full even when a range is asked. The log must still show the range
    // request, and edition 2 must still install.
    const Server whole(editions().package12, "ignorar-range");
    const ProgramRun run = update({whole.url()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(whole.log().find("bytes="), std::string::npos) << whole.log();
    expectEditionTwoInstalled();

    // Edition 3 is published into a copy, keeping the shared package12 unchanged for other tests.
    const fs::path next = dir.path() / "pacote3";
    fs::copy(editions().package12, next, fs::copy_options::recursive);
    ASSERT_EQ(publish(editions().cd3, next).exitCode, 0);
    // Served with the "redirecionar-aqui" fault, the run must still install edition 3.
    const Server redirecting(next, "redirecionar-aqui");
    const ProgramRun third = update({redirecting.url()});
    ASSERT_EQ(third.exitCode, 0) << third.err;
    EXPECT_EQ(installed(), 3);
    // Edition 2 is kept for --voltar; edition 1 was the CD folder and is left alone.
    EXPECT_TRUE(fs::exists(root / "edicoes/2026-12-2/qelmview"));
    // cd1's own qelmview must still be there after two updates.
    EXPECT_TRUE(fs::exists(editions().cd1 / "qelmview"));
}

// The bytes the downloads have written into unfinished files.
std::uintmax_t partialBytes(const fs::path& objects) {
    // The error_code overloads mean a missing objects folder gives 0 instead of throwing. Only
    // .part files directly inside the folder are counted.
    std::uintmax_t bytes = 0;
    std::error_code error;
    for (fs::directory_iterator it(objects, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".part")
            bytes += fs::file_size(it->path(), error);
    return bytes;
}

// Waits until the unfinished files hold more than before, or the bound passes.
bool downloadedBeyond(const fs::path& objects, std::uintmax_t before) {
    // Polls every 20 ms for at most 20 s and returns false if the partial bytes never grow past
    // before.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (partialBytes(objects) > before)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST_F(UpdateTest, KilledDuringTheDownloadTheNextRunResumesAndFinishes) {
    const std::string before = catalogueHash();
    const fs::path objects = root / "atualizacao/objetos";
    // Killed in the middle of a file, then again further on in it.
    for (int kill = 0; kill < 2; ++kill) {
        SCOPED_TRACE(kill);
        // Each pass records what is already partly downloaded, so the second pass waits for
        // progress beyond what the first kill left.
        const std::uintmax_t had = partialBytes(objects);
        const Server stalling(editions().package12, "parar");
        // --espera 60 keeps the run going against the stalling server long enough to be killed.
        BackgroundProgram run((editions().cd1 / "qelmupdate").string(),
                              {"--app-dir", editions().cd1.string(), "--espera", "60", stalling.url()},
                              dir.path() / "morto");
        ASSERT_TRUE(downloadedBeyond(objects, had));
        run.kill();
        // The run must report 128 plus the signal number for SIGKILL.
        EXPECT_EQ(run.wait().exitCode, 128 + SIGKILL);
        expectEditionOneUntouched(before);
        expectCatalogueOpens(root / "system/dbqelmcd.swd");
    }
    // The last run must resume with a range request, then install edition 2.
    const Server good(editions().package12);
    const ProgramRun finish = update({good.url()});
    ASSERT_EQ(finish.exitCode, 0) << finish.err;
    EXPECT_NE(good.log().find("bytes="), std::string::npos) << good.log();
    expectEditionTwoInstalled();
}

TEST_F(UpdateTest, KilledAtEachPointOfTheSwitchTheInstalledEditionOpensAndTheNextRunFinishes) {
    fs::remove_all(root);
    const Server server(editions().package12);
    // Each name is given to the run through QELM_TESTE_PARAR; with it set the run must end killed
    // (128 plus SIGKILL).
    const char* points[] = {"diario-gravado", "catalogo-preparado", "catalogo-guardado", "catalogo-trocado",
                            "pastas-gravadas"};
    for (const char* point : points) {
        SCOPED_TRACE(point);
        // Each point starts from a fresh root and menu folder; SetUp reinstalls edition 1 as at
        // the start of the test.
        fs::remove_all(root);
        fs::remove_all(dir.path() / "xdg");
        SetUp();
        ::setenv("QELM_TESTE_PARAR", point, 1);
        const ProgramRun killed = update({server.url()});
        ::unsetenv("QELM_TESTE_PARAR");
        EXPECT_EQ(killed.exitCode, 128 + SIGKILL) << killed.err;
        // A kill at any point may leave edition 1 or edition 2 installed, but the catalogue must
        // pass quick_check and hold a price row.
        const long long edition = installed(); // the catalogue opens whole, the old or the new
        EXPECT_TRUE(edition == 1 || edition == 2) << edition;
        expectCatalogueOpens(root / "system/dbqelmcd.swd");
        const ProgramRun next = update({server.url()});
        EXPECT_EQ(next.exitCode, 0) << next.out << next.err;
        expectEditionTwoInstalled();
    }
}

TEST_F(UpdateTest, ASecondRunWaitsForTheFirst) {
    const Server stalling(editions().package12, "parar");
    const Server good(editions().package12);
    // The first run stalls against the server with the "parar" fault. The second is started only
    // after the first has written partial bytes.
    BackgroundProgram first((editions().cd1 / "qelmupdate").string(),
                            {"--app-dir", editions().cd1.string(), "--espera", "3", stalling.url()},
                            dir.path() / "primeiro");
    ASSERT_TRUE(downloadedBeyond(root / "atualizacao/objetos", 0));
    BackgroundProgram second((editions().cd1 / "qelmupdate").string(),
                             {"--app-dir", editions().cd1.string(), good.url()}, dir.path() / "segundo");
    // The second run must say it is waiting; the first then ends with exit code 2 and the second
    // installs edition 2.
    EXPECT_TRUE(second.waitForOutput("Outra atualização está em andamento", std::chrono::seconds(10))) << second.out();
    EXPECT_EQ(first.wait().exitCode, 2);
    const ProgramRun done = second.wait();
    EXPECT_EQ(done.exitCode, 0) << done.err;
    expectEditionTwoInstalled();
}

// The viewer's way in: the library's call, with its progress and cancel flag.
TEST_F(UpdateTest, TheCallReportsProgressAndCancelsWithNothingChanged) {
    const std::string before = catalogueHash();
    const Server stalling(editions().package12, "parar");
    std::atomic<bool> cancel{false};
    std::vector<qelm::update::Progress> seen;
    qelm::update::UpdateOptions options;
    // The library call gets the same root as the command line uses, with cd1 as the app folder,
    // written with a trailing slash.
    options.url = stalling.url();
    options.root = root;
    options.appFolder = editions().cd1.string() + "/";
    options.cancel = &cancel;
    options.progress = [&](const qelm::update::Progress& progress) {
        seen.push_back(progress);
        // Cancels on the first report with bytes above 0. The last report must then be in the
        // download step with bytes still short of the total.
        if (progress.bytes > 0)
            cancel = true;
    };
    const qelm::update::UpdateResult cancelled = qelm::update::runUpdate(options);
    EXPECT_EQ(cancelled.outcome, qelm::update::Outcome::Cancelled) << cancelled.message;
    // A cancelled run maps to exit code 2, the same code the command line gives for a stopped
    // transfer.
    EXPECT_EQ(qelm::update::exitCode(cancelled.outcome), 2);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().step, qelm::update::Progress::Step::Downloading);
    EXPECT_GT(seen.back().totalBytes, seen.back().bytes);
    expectEditionOneUntouched(before);

    const Server good(editions().package12);
    options.url = good.url();
    cancel = false;
    seen.clear();
    // A new callback that only records, so the second call is not cancelled; its last report must
    // be the switch step.
    options.progress = [&](const qelm::update::Progress& progress) { seen.push_back(progress); };
    const qelm::update::UpdateResult done = qelm::update::runUpdate(options);
    EXPECT_EQ(done.outcome, qelm::update::Outcome::Updated) << done.message;
    ASSERT_TRUE(done.installed);
    EXPECT_EQ(done.installed->numero, 2);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().step, qelm::update::Progress::Step::Switching);
    expectEditionTwoInstalled();
}

TEST_F(UpdateTest, AnOpenCatalogueKeepsItsEditionUntilReopened) {
    sqlite3* open = nullptr;
    // The handle is opened before the update and read from after it.
    ASSERT_EQ(sqlite3_open_v2((root / "system/dbqelmcd.swd").c_str(), &open, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const auto editionOf = [](sqlite3* db) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT numero FROM edicao", -1, &statement, nullptr);
        const long long number = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        return number;
    };
    EXPECT_EQ(editionOf(open), 1);
    const Server server(editions().package12);
    ASSERT_EQ(update({server.url()}).exitCode, 0);
    // The handle still reads edition 1 after the switch, while installed() reopens the path and
    // reads edition 2.
    EXPECT_EQ(editionOf(open), 1); // the file it opened, renamed away but whole
    sqlite3_close(open);
    EXPECT_EQ(installed(), 2);
}

TEST_F(UpdateTest, AFullDiskFailsWithNothingChangedAndRoomLetsItFinish) {
    // Mounting a tmpfs requires root, so the test is skipped for any other user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const fs::path mounted = dir.path() / "pequeno";
    fs::create_directories(mounted);
    const ProgramRun mount = runProgram("mount", {"-t", "tmpfs", "-o", "size=3m", "tmpfs", mounted.string()});
    ASSERT_EQ(mount.exitCode, 0) << "cannot mount a tmpfs: " << mount.err;
    // The destructor runs a lazy umount when the test ends, even if an ASSERT returns early.
    struct Unmount {
        fs::path folder;
        ~Unmount() { runProgram("umount", {"-l", folder.string()}); }
    } unmount{mounted};
    // root and QELM_ROOT move onto the 3 MiB mount; XDG_DATA_HOME stays where SetUp put it.
    root = mounted / "root";
    ::setenv("QELM_ROOT", root.c_str(), 1);
    fs::create_directories(root / "system");
    fs::copy_file(editions().cd1 / "dbqelmcd.swd", root / "system/dbqelmcd.swd");
    fs::copy_file(editions().cd1 / "edicao.pub", root / "system/edicao.pub");
    const std::string before = catalogueHash();
    // What is left after the installed catalogue is less than the new edition needs.
    writeFile(mounted / "enchimento", std::string(200000, 'x'));
    const Server server(editions().package12);
    const ProgramRun full = update({server.url()});
    EXPECT_EQ(full.exitCode, 2) << full.out << full.err;
    EXPECT_NE(full.err.find("espaço"), std::string::npos) << full.err;
    expectEditionOneUntouched(before);

    // Remounting at 64 MiB leaves the filler in place and gives enough room for the same server's
    // edition 2 to install.
    ASSERT_EQ(runProgram("mount", {"-o", "remount,size=64m", mounted.string()}).exitCode, 0);
    const ProgramRun roomy = update({server.url()});
    ASSERT_EQ(roomy.exitCode, 0) << roomy.err;
    EXPECT_EQ(installed(), 2);
}

} // namespace
