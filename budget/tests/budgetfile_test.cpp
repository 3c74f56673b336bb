// The .orcamento file: what is saved reads back the same; damaged, truncated,
// future-version and hostile files are refused with a reason; a save never
// leaves a half-written file or overwrites another program's save.
#include <budget/budgetfile.h>
#include <budget/error.h>

#include <gtest/gtest.h>

#include <testsupport/tempdir.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>

namespace qelm::budget {
namespace {

// Texts beginning with = and +, quotes and non-ASCII characters must come back unchanged and never
// be taken as formulas.
Budget sampleBudget() {
    Budget budget;
    budget.setName("Reforma da escola \"Anísio\"");
    budget.setDate("2026-12-14");
    Item a;
    a.code = "010101";
    a.description = "=HYPERLINK(\"http://exemplo\",\"clique\")";
    a.unit = "m²";
    a.group = "Serviços Preliminares";
    a.subgroup = "Canteiro";
    a.price = 17'340;
    // The comma is the decimal separator here, as in the parsed rate.
    a.quantity = parseQuantity("1.234,5");
    budget.add(a, Edition{"Catálogo", 1, "2026-01", "2026-01-15"});
    Item b = a;
    b.code = "020101";
    b.description = "+cmd|' /C calc'!A0";
    b.price = 5;
    b.quantity = 1;
    // The default Edition gives the file one item with an edition and one without.
    budget.add(b, Edition{});
    // "22,35" is stored as 2235 hundredths of a percent, which the reload test checks.
    budget.setRate(parseRate("22,35"));
    return budget;
}

void write(const std::filesystem::path& file, const std::string& text) {
    // Binary mode writes the bytes exactly as given.
    std::ofstream(file, std::ios::binary) << text;
}

std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An accepted text returns "(accepted)", so the case fails with a readable message instead of an
// exception.
std::string refusal(const std::string& text) {
    try {
        parseBudget(text);
    } catch (const BudgetError& error) {
        return error.what();
    }
    return "(accepted)";
}

TEST(BudgetFile, SavedBudgetReadsBackTheSame) {
    qelm::testing::TempDir dir;
    const Budget budget = sampleBudget();
    const std::filesystem::path file = dir.path() / "escola.orcamento";
    saveBudget(budget, file);
    const Budget back = loadBudget(file);
    EXPECT_EQ(back.name(), budget.name());
    EXPECT_EQ(back.date(), "2026-12-14");
    EXPECT_EQ(back.rate(), 2235);
    ASSERT_EQ(back.items().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back.items()[i].code, budget.items()[i].code);
        EXPECT_EQ(back.items()[i].description, budget.items()[i].description);
        EXPECT_EQ(back.items()[i].price, budget.items()[i].price);
        EXPECT_EQ(back.items()[i].quantity, budget.items()[i].quantity);
        EXPECT_EQ(back.editionOf(back.items()[i]), budget.editionOf(budget.items()[i]));
    }
    EXPECT_EQ(back.totals().total, budget.totals().total);
    // Comparing the JSON checks every saved field, not only the ones listed above.
    EXPECT_EQ(budgetJson(back), budgetJson(budget));
    EXPECT_FALSE(back.isModified());
}

TEST(BudgetFile, BadFilesAreRefusedWithAReason) {
    const std::string good = budgetJson(sampleBudget());
    // Each case edits a copy of the saved JSON. A target not found is reported, since the case
    // would then test nothing.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // 100,000 opening brackets, for the nesting limit.
    std::string deep(100'000, '[');
    // An otherwise valid file whose item count alone exceeds the 20,000 limit.
    std::string manyItems = R"({"formato":"orcamento-qelm","versao":1,"bdi":"0","edicoes":[{}],"itens":[)";
    for (int i = 0; i < 100'000; ++i)
        manyItems += std::string(i ? "," : "") + R"({"codigo":"C)" + std::to_string(i) +
                     R"(","preco_centavos":1,"quantidade":"1","edicao":0})";
    manyItems += "]}";
    struct Case {
        const char* why;
        std::string text;
        const char* says;
    } cases[] = {
        {"empty file", "", "não é JSON válido"},
        {"truncated", good.substr(0, good.size() / 2), "não é JSON válido"},
        {"not a budget", R"({"itens": []})", "não é um orçamento"},
        {"a later version", replaced("\"versao\": 1", "\"versao\": 7"), "versão 7 do formato, mais nova"},
        {"negative price", replaced("\"preco_centavos\": 17340", "\"preco_centavos\": -1"), "preco_centavos"},
        {"price as a fraction", replaced("\"preco_centavos\": 17340", "\"preco_centavos\": 173.4"), "preco_centavos"},
        {"quantity in exponent form", replaced("\"quantidade\": \"1234.5\"", "\"quantidade\": \"1e308\""),
         "não é um número válido"},
        {"quantity as a JSON number", replaced("\"quantidade\": \"1234.5\"", "\"quantidade\": 1234.5"), "não é texto"},
        {"huge quantity", replaced("\"quantidade\": \"1234.5\"", "\"quantidade\": \"99999999999999999999\""),
         "não é um número válido"},
        {"edition out of range", replaced("\"edicao\": 1", "\"edicao\": 9"), "edição que o arquivo não tem"},
        {"the same code twice", replaced("\"codigo\": \"020101\"", "\"codigo\": \"010101\""), "aparece duas vezes"},
        {"rate above 100 %", replaced("\"bdi\": \"22.35\"", "\"bdi\": \"100.01\""), "\"bdi\""},
        {"ten megabytes in a description",
         replaced("\"descricao\": \"+cmd", "\"descricao\": \"" + std::string(10 << 20, 'x') + "+cmd"),
         "o máximo é 4096"},
        {"a zero byte in a code", replaced("\"codigo\": \"020101\"", "\"codigo\": \"02\\u00000101\""),
         "não é texto UTF-8 válido"},
        {"bytes that are not UTF-8", replaced("Reforma", "Ref\xff"), "não é JSON válido"},
        {"nesting a million deep", deep, "níveis demais"},
        {"100,000 items", manyItems, "100000 itens; o máximo é 20000"},
    };
    // Only the first 300 characters are printed, since some case texts are megabytes long.
    for (const Case& c : cases) {
        const std::string said = refusal(c.text);
        EXPECT_NE(said.find(c.says), std::string::npos) << c.why << ": " << said.substr(0, 300);
    }
}

TEST(BudgetFile, SaveWritesBesideAndRenames) {
    qelm::testing::TempDir dir;
    const std::filesystem::path file = dir.path() / "obra.orcamento";
    Budget budget = sampleBudget();
    // The stamp records the file as saved; passing it back lets saveBudget see whether the file
    // changed since.
    FileStamp stamp = saveBudget(budget, file);
    const std::string first = read(file);

    // Another window saved the file meanwhile: this save is refused and the other's file kept.
    budget.setRate(0);
    // Appending one space changes the file, so the stamp no longer matches.
    write(file, first + " ");
    EXPECT_THROW(saveBudget(budget, file, stamp), BudgetError);
    EXPECT_EQ(read(file), first + " ");

    // Saving without a stamp overwrites unconditionally and returns a fresh stamp.
    stamp = saveBudget(budget, file);
    budget.setRate(1000);
    stamp = saveBudget(budget, file, stamp);
    EXPECT_EQ(loadBudget(file).rate(), 1000);

    // A write that fails half-way (a file size limit stands in for a full disk, for root too): the earlier
    // file is whole and nothing is left beside it.
    budget.setRate(2000);
    // A write past the size limit raises SIGXFSZ, which would end the process. Ignoring it makes
    // the write fail with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // The soft limit drops to 100 bytes while the hard limit stays, so the old limit can be
    // restored.
    const rlimit small{100, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(saveBudget(budget, file, stamp), BudgetError);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(loadBudget(file).rate(), 1000);
    // Exactly one entry shows that no temporary file was left beside the saved one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(BudgetFile, FileTooLargeIsNotRead) {
    qelm::testing::TempDir dir;
    const std::filesystem::path file = dir.path() / "grande.orcamento";
    // Seeking to kMaxFileBytes and writing one byte makes the file one byte over the limit without
    // writing its contents.
    std::ofstream(file, std::ios::binary).seekp(static_cast<std::streamoff>(kMaxFileBytes)) << ' ';
    try {
        loadBudget(file);
        ADD_FAILURE() << "a 32 MB file was read";
    } catch (const BudgetError& error) {
        EXPECT_NE(std::string(error.what()).find("no máximo 32 MB"), std::string::npos) << error.what();
    }
}

} // namespace
} // namespace qelm::budget
