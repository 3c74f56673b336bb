// --help and --version of every program: printed on standard output with exit
// 0, naming the program and the build's version, without a display, a
// registry or any file touched. The programs run with an empty home, no XDG
// folders, no QELM_ROOT and no display: a program that went on to its usual
// work would fail to open its window or leave files behind.

#include "builtprograms.h"

#include <testsupport/programrun.h>
#include <testsupport/tempdir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qelm::testing::ProgramOptions;
using qelm::testing::ProgramRun;
using qelm::testing::runProgram;
using qelm::testing::TempDir;

// What a reader or a publisher runs speaks Portuguese; developer tools may not.
const std::set<std::string> kPortuguesePrograms = {"qelmview",  "setup",    "pdfbatch",
                                                   "qelmserve", "ar500ptb", "qelmupdate"};

struct Program {
    std::string name;
    std::string file;
};

// The test's name shows the program's.
void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

std::vector<Program> builtPrograms() {
    std::vector<Program> programs;
    for (const auto& [name, file] : kBuiltPrograms)
        programs.push_back({name, file});
    return programs;
}

// Every file and folder below the folder, as paths relative to it.
std::vector<std::string> everythingBelow(const fs::path& folder) {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        paths.push_back(fs::relative(entry.path(), folder).string());
    return paths;
}

class ProgramOptionsTest : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_temp.path().empty());
        fs::create_directories(home());
        fs::create_directories(work());
    }

    fs::path home() const { return m_temp.path() / "home"; }
    fs::path work() const { return m_temp.path() / "work"; }

    ProgramRun run(const std::string& word) const {
        ProgramOptions options;
        options.folder = work();
        options.environment = {{"HOME", home().string()},         {"QELM_ROOT", std::nullopt},
                               {"XDG_DATA_HOME", std::nullopt},   {"XDG_CONFIG_HOME", std::nullopt},
                               {"XDG_CACHE_HOME", std::nullopt},  {"XDG_RUNTIME_DIR", std::nullopt},
                               {"DISPLAY", std::nullopt},         {"WAYLAND_DISPLAY", std::nullopt},
                               {"QT_QPA_PLATFORM", std::nullopt}, {"QELM_UNATTENDED", std::nullopt}};
        return runProgram(GetParam().file, {word}, options);
    }

    // Nothing written anywhere the program could have reached for.
    void expectNothingWritten() const {
        EXPECT_EQ(everythingBelow(home()), std::vector<std::string>{});
        EXPECT_EQ(everythingBelow(work()), std::vector<std::string>{});
    }

private:
    TempDir m_temp{"qelm-options"};
};

TEST_P(ProgramOptionsTest, HelpSaysHowTheProgramIsCalled) {
    for (const std::string word : {"--help", "-h"}) {
        SCOPED_TRACE(word);
        const ProgramRun help = run(word);
        EXPECT_EQ(help.exitCode, 0) << help.err;
        EXPECT_EQ(help.err, "");
        EXPECT_NE(help.out.find(GetParam().name), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
        if (kPortuguesePrograms.count(GetParam().name)) {
            EXPECT_EQ(help.out.rfind("Uso: " + GetParam().name, 0), 0u) << help.out;
        }
        expectNothingWritten();
    }
}

TEST_P(ProgramOptionsTest, VersionNamesProgramAndBuild) {
    const ProgramRun version = run("--version");
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.err, "");
    const std::string expected = GetParam().name + " " + QELM_PROJECT_VERSION;
    EXPECT_EQ(version.out.rfind(expected, 0), 0u) << version.out;
    // One line: the number, then the commit when the build came from git.
    EXPECT_EQ(version.out.find('\n'), version.out.size() - 1) << version.out;
    const std::string rest = version.out.substr(expected.size());
    EXPECT_TRUE(rest == "\n" || (rest.rfind(" (git ", 0) == 0 && rest.size() > 8)) << version.out;
    expectNothingWritten();
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramOptionsTest, ::testing::ValuesIn(builtPrograms()),
                         [](const ::testing::TestParamInfo<Program>& info) { return info.param.name; });

// All programs report the one build: the same version after their names.
TEST(ProgramVersionsTest, EveryProgramReportsTheSameBuild) {
    std::set<std::string> builds;
    for (const Program& program : builtPrograms()) {
        const ProgramRun version = runProgram(program.file, {"--version"});
        ASSERT_EQ(version.out.rfind(program.name + " ", 0), 0u) << version.out;
        builds.insert(version.out.substr(program.name.size() + 1));
    }
    EXPECT_EQ(builds.size(), 1u);
}

} // namespace
