// The edition commands of qelmcat as a publisher runs them: the sample's editions, their
// identity and summary, what changed between two of them in each output form, and bad calls.
#include "samplechecks.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <testsupport/programrun.h>

#include <nlohmann/json.hpp>

namespace qelm::qelmcat {
namespace {

using qelm::testing::ProgramRun;
using test::readFile;

// Substring test, so the checks below can pass the output and the expected piece in that order.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Runs the program as a child process, as the CLI tests do. Every file a test names lives in its
// own temporary folder.
class EditionCli : public ::testing::Test {
protected:
    ProgramRun qelmcat(const std::vector<std::string>& args) const {
        return qelm::testing::runProgram(QELMCAT_PROGRAM, args);
    }
    std::string path(const std::string& name) const { return (m_dir.path() / name).string(); }

    test::ScopedRoot m_root;
    test::TempDir m_dir;
};

TEST_F(EditionCli, SampleEditionsCarryTheirIdentityAndStayWellFormed) {
    ASSERT_EQ(qelmcat({"sample", path("e1")}).exitCode, 0);
    // Without --edicao the sample is edition 1; --edicao 2 makes the second edition compared
    // below.
    ProgramRun run = qelmcat({"sample", path("e2"), "--edicao", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    test::expectWellFormedSample(path("e2"));

    ProgramRun info = qelmcat({"info", path("e1/dbqelmcd.swd")});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_TRUE(contains(info.out, "Catálogo de Especificações de Obras e Serviços — edição 1, preços de abril de "
                                   "2026, publicada em 05/05/2026\n"))
        << info.out;
    EXPECT_TRUE(contains(info.out, "  tabela_precos           1104 linhas\n")) << info.out;
    EXPECT_TRUE(contains(info.out, "índice de busca: ausente\n")) << info.out;
    EXPECT_TRUE(contains(info.out, "mudanças gravadas: nenhuma\n")) << info.out;
    // A CD folder stands for its catalogue.
    EXPECT_TRUE(contains(qelmcat({"info", path("e2")}).out, "edição 2, preços de maio de 2026"));

    // The same edition is the same file on every run.
    ASSERT_EQ(qelmcat({"sample", path("again"), "--edicao", "2"}).exitCode, 0);
    // Two separate runs of the same edition must give byte-equal catalogues, so nothing
    // run-dependent ends up in the file.
    EXPECT_EQ(readFile(path("again/dbqelmcd.swd")), readFile(path("e2/dbqelmcd.swd")));
}

TEST_F(EditionCli, DifferencesOfTheSampleEditionsInEachForm) {
    ASSERT_EQ(qelmcat({"sample", path("e1")}).exitCode, 0);
    ASSERT_EQ(qelmcat({"sample", path("e2"), "--edicao", "2"}).exitCode, 0);

    // Given the two CD folders, the summary also covers documents: it reports a changed PDF with
    // its path under arvore.
    ProgramRun summary = qelmcat({"diferencas", path("e1"), path("e2")});
    ASSERT_EQ(summary.exitCode, 0) << summary.err;
    for (const char* part : {"  antiga: Catálogo de Especificações de Obras e Serviços — edição 1",
                             "Serviços: 2 incluídos, 2 excluídos, 2 renomeados, 2 com nova unidade, ",
                             "Documentos: 1 incluído, 1 excluído, 0 renomeados, 1 alterado",
                             "Serviços com novo preço, da maior variação à menor (", "sem preço → R$ 87,50",
                             "→ \"sob consulta\"", "(arvore/01/010100/et010101.pdf)"})
        EXPECT_TRUE(contains(summary.out, part)) << part << "\n" << summary.out.substr(0, 2000);

    ProgramRun json = qelmcat({"diferencas", path("e1/dbqelmcd.swd"), path("e2/dbqelmcd.swd"), "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // Given the .swd files rather than the folders, the JSON says documentos_comparados is false.
    // The edition-2 reference month appears as "2026-05".
    const nlohmann::json parsed = nlohmann::json::parse(json.out);
    EXPECT_EQ(parsed["nova"]["referencia"], "2026-05");
    EXPECT_FALSE(parsed["documentos_comparados"]);
    const std::size_t changes = parsed["mudancas"].size();
    EXPECT_GT(changes, 1000u);

    ProgramRun planilha =
        qelmcat({"diferencas", path("e1/dbqelmcd.swd"), path("e2/dbqelmcd.swd"), "--planilha", path("mudancas.csv")});
    ASSERT_EQ(planilha.exitCode, 0) << planilha.err;
    const std::string csv = readFile(path("mudancas.csv"));
    // The CSV uses the spreadsheet form: a byte order mark, semicolons and CR LF, with a fixed
    // header of eleven columns.
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBFtipo;tabela;codigo;descricao_antiga;descricao_nova;unidade_antiga;unidade_nova;"
                        "preco_antigo;preco_novo;variacao;arquivo\r\n",
                        0),
              0u);
    // Each record ends in one newline, so header plus one line per change equals changes + 1, and
    // no cell may hold a newline.
    EXPECT_EQ(static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')), changes + 1);
    // The first new price is the largest change: its cells in the spreadsheet's own form.
    const nlohmann::json& first = *std::find_if(parsed["mudancas"].begin(), parsed["mudancas"].end(),
                                                [](const nlohmann::json& c) { return c["tipo"] == "preco"; });
    // In the spreadsheet form the row's first three cells are quoted text: the type, the table and
    // the code taken from the JSON.
    EXPECT_TRUE(contains(csv, "\"preco\";\"servicos\";\"" + first["codigo"].get<std::string>() + "\";"));
}

TEST_F(EditionCli, StoredChangesShowInTheNewEditionsInfo) {
    ASSERT_EQ(qelmcat({"sample", path("e1")}).exitCode, 0);
    ASSERT_EQ(qelmcat({"sample", path("e2"), "--edicao", "2"}).exitCode, 0);
    const std::string before = readFile(path("e1/dbqelmcd.swd"));
    // --gravar writes the changes into the newer catalogue only; the older file must stay byte for
    // byte as it was.
    ProgramRun run = qelmcat({"diferencas", path("e1"), path("e2"), "--gravar"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "mudanças gravadas em " + path("e2") + "/dbqelmcd.swd")) << run.out;
    EXPECT_EQ(readFile(path("e1/dbqelmcd.swd")), before);
    const std::string info = qelmcat({"info", path("e2/dbqelmcd.swd")}).out;
    EXPECT_TRUE(contains(info, "desde a edição anterior (Catálogo de Especificações de Obras e Serviços — edição 1"))
        << info;
    // The three stored document changes match the summary's one included, one excluded and one
    // changed document.
    EXPECT_EQ(test::queryCount(path("e2/dbqelmcd.swd"), "SELECT count(*) FROM mudancas WHERE tabela = 'documento'"), 3);

    // Stored the wrong way round, the changes would tell the reader a falsehood.
    ProgramRun reversed = qelmcat({"diferencas", path("e2"), path("e1"), "--gravar"});
    // With the older edition given as NOVO the call is refused with exit 1, and again nothing is
    // written to e1.
    EXPECT_EQ(reversed.exitCode, 1);
    EXPECT_TRUE(contains(reversed.err, "é anterior a ANTIGO")) << reversed.err;
    EXPECT_EQ(readFile(path("e1/dbqelmcd.swd")), before);
}

TEST_F(EditionCli, EdicaoSetsTheIdentityAndKeepsTheTitle) {
    ASSERT_EQ(qelmcat({"create", path("c.swd")}).exitCode, 0);
    EXPECT_TRUE(contains(qelmcat({"info", path("c.swd")}).out, "\nedição não informada\n"));
    // Sets number, reference month, title and publication date. The confirmation shows month
    // 2026-11 as "novembro de 2026" and date 2026-12-01 as 01/12/2026.
    ProgramRun set = qelmcat({"edicao", path("c.swd"), "--numero", "7", "--referencia", "2026-11", "--titulo",
                              "Tabela de Obras", "--publicacao", "2026-12-01"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(set.out, path("c.swd") + ": Tabela de Obras — edição 7, preços de novembro de 2026, publicada em "
                                       "01/12/2026\n");
    // This call gives no --titulo, and the title set before stays.
    ProgramRun next = qelmcat({"edicao", path("c.swd"), "--numero", "8", "--referencia", "2026-12"});
    ASSERT_EQ(next.exitCode, 0) << next.err;
    EXPECT_TRUE(contains(next.out, "Tabela de Obras — edição 8, preços de dezembro de 2026, publicada em "))
        << next.out;
}

// Lives in this file's own unnamed namespace, so it does not clash with the BadCall of the same
// shape in the CLI tests.
struct BadCall {
    const char* why;
    std::vector<std::string> args; // "@" stands for the test folder
    std::string message;
};

TEST_F(EditionCli, BadCallsExitOneWithAPortugueseMessage) {
    // c.swd and d.swd get edition numbers 1 and 2 with the same reference month 2026-04. not.swd
    // is a text file, for the calls that expect a non-catalogue.
    ASSERT_EQ(qelmcat({"create", path("c.swd")}).exitCode, 0);
    ASSERT_EQ(qelmcat({"create", path("d.swd")}).exitCode, 0);
    ASSERT_EQ(qelmcat({"edicao", path("c.swd"), "--numero", "1", "--referencia", "2026-04"}).exitCode, 0);
    ASSERT_EQ(qelmcat({"edicao", path("d.swd"), "--numero", "2", "--referencia", "2026-04"}).exitCode, 0);
    test::writeFile(path("not.swd"), "isto não é um catálogo\n");
    const std::string before = readFile(path("c.swd"));
    // Covers out-of-range and non-numeric values, a day missing from February, a repeated option,
    // and both output forms at once. The sample edition range tops out at 60.
    const std::vector<BadCall> cases = {
        {"edition number zero",
         {"edicao", "@/c.swd", "--numero", "0", "--referencia", "2026-05"},
         "o número da edição deve ser um número inteiro a partir de 1"},
        {"edition number not a number",
         {"edicao", "@/c.swd", "--numero", "dois", "--referencia", "2026-05"},
         "não \"dois\""},
        {"month thirteen",
         {"edicao", "@/c.swd", "--numero", "2", "--referencia", "2026-13"},
         "o mês de referência deve ser um mês AAAA-MM"},
        {"no reference month", {"edicao", "@/c.swd", "--numero", "2"}, "falta --referencia AAAA-MM"},
        {"a day that does not exist",
         {"edicao", "@/c.swd", "--numero", "2", "--referencia", "2026-02", "--publicacao", "2026-02-30"},
         "a data de publicação deve ser uma data AAAA-MM-DD"},
        {"an option twice",
         {"edicao", "@/c.swd", "--numero", "2", "--numero", "3", "--referencia", "2026-05"},
         "a opção --numero foi dada duas vezes"},
        {"edicao of a file that is no catalogue",
         {"edicao", "@/not.swd", "--numero", "2", "--referencia", "2026-05"},
         "não é um catálogo"},
        {"info of a missing file", {"info", "@/none.swd"}, "none.swd não existe"},
        {"diferencas of one file", {"diferencas", "@/c.swd"}, "diferencas compara dois catálogos"},
        {"the same file twice", {"diferencas", "@/c.swd", "@/c.swd"}, "ANTIGO e NOVO são o mesmo catálogo"},
        {"not a catalogue", {"diferencas", "@/c.swd", "@/not.swd"}, "not.swd não é um catálogo"},
        {"the same reference month", {"diferencas", "@/c.swd", "@/d.swd"}, "o mesmo mês de referência (2026-04"},
        {"two forms at once",
         {"diferencas", "@/c.swd", "@/d.swd", "--json", "--planilha", "@/x.csv"},
         "escolha --planilha ou --json"},
        {"unknown option", {"diferencas", "@/c.swd", "@/d.swd", "--excel"}, "opção desconhecida: --excel"},
        {"sample edition zero", {"sample", "@/cd", "--edicao", "0"}, "--edicao wants a whole number from 1 to 60"},
    };
    for (const BadCall& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> args;
        for (const std::string& arg : c.args)
            args.push_back(arg.rfind("@", 0) == 0 ? m_dir.path().string() + arg.substr(1) : arg);
        ProgramRun run = qelmcat(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.rfind("qelmcat: ", 0), 0u) << run.err;
        EXPECT_TRUE(contains(run.err, c.message)) << run.err;
    }
    // None of the refused edicao calls on c.swd may change a byte of it.
    EXPECT_EQ(readFile(path("c.swd")), before);
    // The refused sample call must not leave a partial cd folder behind.
    EXPECT_FALSE(std::filesystem::exists(path("cd")));
}

} // namespace
} // namespace qelm::qelmcat
