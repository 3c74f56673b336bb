// The command-line module: options parsed as the programs take them, mistakes
// told in Portuguese, and messages written as whole prefixed lines even when
// several threads write at once.

#include <cli/errorlines.h>
#include <cli/options.h>

#include <testsupport/tempdir.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qelm::cli;

// Parses the words with the options the mistake cases use. Returns the UsageError text, or
// "(aceito)" when the words are taken.
std::string usageErrorOf(const std::vector<std::string>& words) {
    try {
        // first is 1, so words[0], the command name, is skipped.
        parseOptions(words, 1, {{"--numero"}, {"--titulo"}, {"--json", false}});
    } catch (const UsageError& error) {
        return error.what();
    }
    return "(aceito)";
}

TEST(ParseOptions, TakesOptionsAmongOperandsInAnyOrder) {
    const ParsedOptions parsed =
        parseOptions({"edicao", "--numero", "-3", "a.swd", "--json", "-", "b.swd", "--titulo", "--json"}, 1,
                     {{"--numero"}, {"--titulo"}, {"--json", false}, {"--gravar", false}});
    // The words after valued options are consumed, so "-3" and the second "--json" become values,
    // not an operand or a repeated flag.
    EXPECT_EQ(parsed.operands(), (std::vector<std::string>{"a.swd", "-", "b.swd"}));
    EXPECT_EQ(parsed.value("--numero"), "-3"); // a value is the next word, whatever it looks like
    EXPECT_EQ(parsed.value("--titulo"), "--json");
    EXPECT_TRUE(parsed.has("--json"));
    EXPECT_FALSE(parsed.has("--gravar"));
    // A flag is present but holds no value.
    EXPECT_EQ(parsed.value("--json"), std::nullopt);
    EXPECT_EQ(parsed.required("--numero", "N"), "-3");
}

TEST(ParseOptions, NamesTheWordOfEachMistake) {
    const struct {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{"cmd", "a", "--nome", "x"}, "opção desconhecida: --nome"},
        {{"cmd", "a", "-x"}, "opção desconhecida: -x"},
        {{"cmd", "a", "--numero"}, "falta o valor de --numero"},
        {{"cmd", "--numero", "1", "--numero", "2"}, "a opção --numero foi dada duas vezes"},
        {{"cmd", "--json", "--json"}, "a opção --json foi dada duas vezes"},
        {{"cmd", "a", "--json"}, "(aceito)"},
    };
    // The last word is streamed on failure to tell which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(usageErrorOf(c.words), c.message) << c.words.back();
    const ParsedOptions parsed = parseOptions({"cmd"}, 1, {{"--referencia"}});
    try {
        parsed.required("--referencia", "AAAA-MM");
        ADD_FAILURE() << "a missing option was taken";
    } catch (const UsageError& error) {
        EXPECT_STREQ(error.what(), "falta --referencia AAAA-MM");
    }
}

TEST(WholeNumber, TakesOnlyWholeNumbersInTheirRange) {
    EXPECT_EQ(wholeNumber("--scale", "1", 1, 50), 1);
    EXPECT_EQ(wholeNumber("--scale", "50", 1, 50), 50);
    // Covers each refusal: both range ends, empty text, trailing text, a leading space, a plus
    // sign, a negative, a fraction and a number too large for 64 bits.
    for (const char* bad : {"0", "51", "", "2x", " 2", "+2", "-1", "1.5", "99999999999999999999"}) {
        try {
            wholeNumber("--scale", bad, 1, 50);
            ADD_FAILURE() << "took \"" << bad << "\"";
        } catch (const UsageError& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("--scale quer um número inteiro de 1 a 50, não \"") + bad + "\"");
        }
    }
}

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ErrorLines, PrefixesEveryLineAndEndsAnUnfinishedOne) {
    qelm::testing::TempDir temp;
    const std::filesystem::path file = temp.path() / "err";
    // O_APPEND lands every write at the file's end, whether from writeLines, the stream or, in the
    // next test, any thread.
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(descriptor, 0);
    // One text with a newline becomes two prefixed lines.
    writeLines(descriptor, "qelmcat", "duas\nlinhas");
    {
        ErrorLines errors("qelmcat", descriptor);
        errors << "aviso: " << 3 << " itens\n"
               << "meia";
        // std::flush reaches sync, which the buffer does not override, so "meia linha" stays
        // pending.
        errors << " linha" << std::flush;
        // Read while errors still lives, so only the whole line can have gone out.
        EXPECT_EQ(fileText(file), "qelmcat: duas\nqelmcat: linhas\nqelmcat: aviso: 3 itens\n")
            << "a line is written only once it is whole";
    }
    ::close(descriptor);
    // Leaving the block ran the destructor, which wrote the pending line with a newline added.
    EXPECT_EQ(fileText(file), "qelmcat: duas\nqelmcat: linhas\nqelmcat: aviso: 3 itens\nqelmcat: meia linha\n");
}

// Streamed a piece at a time from several threads, each line still arrives whole.
TEST(ErrorLines, LinesFromThreadsNeverInterleave) {
    qelm::testing::TempDir temp;
    const std::filesystem::path file = temp.path() / "err";
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(descriptor, 0);
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([descriptor, t] {
            // Each thread has its own ErrorLines, so m_line is not shared; only the descriptor is.
            ErrorLines errors("prog", descriptor);
            const std::string body(40, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i)
                errors << "fio " << t << ' ' << body << " linha " << i << '\n';
        });
    for (std::thread& thread : threads)
        thread.join();
    ::close(descriptor);
    std::istringstream lines(fileText(file));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        // Every line must start with the prefix; a line cut by another thread's write fails here.
        ASSERT_EQ(line.rfind("prog: fio ", 0), 0u) << line;
        // line[10] is the thread digit right after "prog: fio ", which picks the letter that
        // thread's body holds.
        const std::string body(40, static_cast<char>('a' + (line[10] - '0')));
        // From position 12 come 40 letters and then " linha ", 47 characters in all; a line mixing
        // two threads' pieces would not match.
        EXPECT_EQ(line.substr(12, 47), body + " linha ") << line;
    }
    // Confirms no line was lost or merged into another.
    EXPECT_EQ(count, kThreads * kLines);
}

} // namespace
