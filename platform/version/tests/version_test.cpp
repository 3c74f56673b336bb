/*
 * Tests standardOption against a table of argument lists, and checks the build version against
 * QELM_PROJECT_VERSION and the form of the commit.
 */
#include <version/buildversion.h>
#include <version/standardoptions.h>

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <vector>

namespace {

using qelm::version::StandardOption;

struct OptionCase {
    std::vector<const char*> words; // after the program's name
    std::optional<StandardOption> expected;
};

// gtest prints a parameter through PrintTo, so a failing case shows its words in quotes.
void PrintTo(const OptionCase& option, std::ostream* out) {
    for (const char* word : option.words)
        *out << '"' << word << "\" ";
}

class StandardOptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(StandardOptionTest, OnlyTheExactWordsAloneCount) {
    std::vector<const char*> argv = {"program"};
    argv.insert(argv.end(), GetParam().words.begin(), GetParam().words.end());
    // Like a real argv, the array ends with a null pointer, and the argc passed in does not count
    // it.
    argv.push_back(nullptr);
    EXPECT_EQ(qelm::version::standardOption(static_cast<int>(argv.size()) - 1, argv.data()), GetParam().expected);
}

// The words follow the program name. Only "--help", "-h" or "--version" standing alone gives an
// option, and any other spelling, count or position gives nullopt.
INSTANTIATE_TEST_SUITE_P(Words, StandardOptionTest,
                         ::testing::Values(OptionCase{{}, std::nullopt},                 //
                                           OptionCase{{"--help"}, StandardOption::Help}, //
                                           OptionCase{{"-h"}, StandardOption::Help},     //
                                           OptionCase{{"--version"}, StandardOption::Version},
                                           OptionCase{{"--help", "extra"}, std::nullopt}, // alone only
                                           OptionCase{{"--HELP"}, std::nullopt},          // case matters
                                           OptionCase{{"-help"}, std::nullopt},           // not a word of ours
                                           OptionCase{{"/?"}, std::nullopt},              // reg's own
                                           OptionCase{{"-v"}, std::nullopt},              // not ours either
                                           OptionCase{{"--version=1"}, std::nullopt},     //
                                           OptionCase{{"page", "--help"}, std::nullopt},
                                           OptionCase{{"--app-dir", "--version"}, std::nullopt}));

TEST(BuildVersionTest, NumberIsTheProjectsAndCommitIsHexOrEmpty) {
    EXPECT_EQ(qelm::version::number(), QELM_PROJECT_VERSION);
    // The commit must be empty or 4 to 40 lower-case hex digits.
    EXPECT_TRUE(std::regex_match(std::string(qelm::version::commit()), std::regex("([0-9a-f]{4,40})?")))
        << qelm::version::commit();
}

TEST(BuildVersionTest, VersionLineNamesProgramNumberAndCommit) {
    const std::string line = qelm::version::versionLine("qelmcat");
    const std::string commit(qelm::version::commit());
    // Builds the expected line from the same commit(), so the test passes both with and without a
    // git checkout.
    const std::string expected =
        std::string("qelmcat ") + QELM_PROJECT_VERSION + (commit.empty() ? "" : " (git " + commit + ")");
    EXPECT_EQ(line, expected);
}

} // namespace
