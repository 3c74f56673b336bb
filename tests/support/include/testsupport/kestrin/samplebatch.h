#pragma once

// A sample authoring database for batch runs, with the report and the output
// each kind of row must give: home-page pairs flagged "0" and otherwise, a
// document converted into a new folder tree, a "17" row, bad rows (a Null
// source, an empty one, a Null code) in the middle, a missing source, a kind
// that is never printed (two attempts, then " 0"), codes that would lead
// outside the destination root, a document converted after all of them, and
// a row already converted.

#include <authoring/connection.h>
#include <authoring/sampledatabase.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace kestrintest {

struct SampleRow {
    std::string codigo, caminho, source;
    std::string pdfConvert = "0";
    bool nullCodigo = false;
    bool nullSource = false;
    long id = 0;
};

class SampleBatch {
public:
    // Documents go below sources, home-page PDFs below homeTargets, the tree
    // below root (ending in "/"). makeDocument writes a document of the kind
    // its name says.
    SampleBatch(std::filesystem::path sources, std::filesystem::path homeTargets, std::string root)
        : m_sources(std::move(sources)), m_homeTargets(std::move(homeTargets)), m_root(std::move(root)) {
        m_homePages = {
            {src("home/Inicio.doc"), home("inicio.pdf"), "0"},
            {src("home/Mapa.xls"), home("mapa.pdf"), "1"},
            {src("home/Tabela.xls"), home("tabela.pdf"), "0"},
        };
        m_rows = {
            {"AB0101", "010203/040506", src("docs/Memo.DOC")},
            {"AB1701", "010203/040507", src("docs/Skip.doc")},
            {"CD0201", "0102AB/0405CD", src("docs/Planilha.XLS")},
            {"KL0601", "010203/040506", "", "0", false, true},
            {"MN0701", "010203/040506", ""},
            {"", "010203/040506", src("docs/Codigo.doc"), "0", true},
            {"CD0202", "010203/040506", src("docs/Falta.doc")},
            {"EF0301", "010203/040506", src("docs/notes.txt")},
            {"../../../GH0401", "010203/040506", src("docs/Memo.DOC")},
            {"OP0801", "010203/040508", src("docs/Depois.xls")},
            {"IJ0501", "010203/040506", src("docs/Done.doc"), "1"},
        };
    }

    // The documents on disk (all but the missing one) and the home targets' folder.
    void makeFiles(const std::function<void(const std::filesystem::path&)>& makeDocument) const {
        std::filesystem::create_directories(m_homeTargets);
        for (const char* name :
             {"home/Inicio.doc", "home/Mapa.xls", "home/Tabela.xls", "docs/Memo.DOC", "docs/Skip.doc",
              "docs/Planilha.XLS", "docs/Codigo.doc", "docs/Depois.xls", "docs/Done.doc"}) {
            std::filesystem::create_directories((m_sources / name).parent_path());
            makeDocument(m_sources / name);
        }
        std::ofstream(m_sources / "docs/notes.txt") << "plain text\n";
    }

    void fill(qelm::authoring::Connection& connection) {
        qelm::authoring::CreateAuthoringTables(connection);
        qelm::authoring::SetHomePages(connection, m_homePages);
        for (SampleRow& row : m_rows) {
            const auto valueOf = [](bool null, const std::string& text) {
                return null ? qelm::com::Variant::null() : qelm::com::Variant(text);
            };
            auto inserted = connection.Execute(
                "INSERT INTO arquivos (Codigo, Caminho, caminho_origem, PDFConvert) VALUES (?, ?, ?, ?) RETURNING ID",
                {valueOf(row.nullCodigo, row.codigo), row.caminho, valueOf(row.nullSource, row.source),
                 row.pdfConvert});
            row.id = inserted.Fields(0).Value().toLong();
        }
    }

    std::string pdfConvertOf(qelm::authoring::Connection& connection, std::size_t row) const {
        auto rows = connection.Execute("SELECT PDFConvert FROM arquivos WHERE ID=?", {std::int32_t(m_rows[row].id)});
        rows.MoveFirst();
        return rows.Fields(0).Value().toString();
    }
    // PDFConvert of every row, in order.
    std::vector<std::string> flags(qelm::authoring::Connection& connection) const {
        std::vector<std::string> flags;
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            flags.push_back(pdfConvertOf(connection, i));
        return flags;
    }
    static std::vector<std::string> expectedFlags() { return {"1", "0", "1", "0", "0", "0", "0", "0", "0", "1", "1"}; }

    std::string target(const std::string& below) const { return m_root + below; }
    std::string sourcePath(const std::string& name) const { return src(name); }
    std::string homeTarget(const std::string& name) const { return home(name); }
    const std::vector<SampleRow>& rows() const { return m_rows; }

    // The pending rows counted, and those handled (all but the "17" row).
    static constexpr int kPending = 10;
    static constexpr int kHandled = 9;

    std::string expectedReport() const {
        const auto entry = [](const std::string& source, const std::string& target) {
            return source + "\t\t\t ---> " + target;
        };
        std::string report = entry(src("home/Inicio.doc"), home("inicio.pdf")) + " 1" +
                             entry(src("home/Mapa.xls"), home("mapa.pdf")) +
                             entry(src("home/Tabela.xls"), home("tabela.pdf")) + " 1";
        for (int i = 3; i < 14; ++i)
            report += entry("", "");
        report += entry(src("docs/Memo.DOC"), target("010203/040506/ab0101.pdf")) + " 1\r\n";
        report += entry(src("docs/Planilha.XLS"), target("0102ab/0405cd/cd0201.pdf")) + " 1\r\n";
        report += entry("", target("010203/040506/kl0601.pdf")) + " 0 (recusado: caminho de origem nulo)\r\n";
        report += entry("", target("010203/040506/mn0701.pdf")) + " 0 (recusado: caminho de origem vazio)\r\n";
        report += entry(src("docs/Codigo.doc"), target("010203/040506/.pdf")) + " 0 (recusado: Codigo nulo)\r\n";
        report += entry(src("docs/Falta.doc"), target("010203/040506/cd0202.pdf")) + " 0\r\n";
        report += entry(src("docs/notes.txt"), target("010203/040506/ef0301.pdf")) + " 0\r\n";
        report += entry(src("docs/Memo.DOC"), target("010203/040506/../../../gh0401.pdf")) +
                  " 0 (recusado: Caminho ou Codigo leva para fora da pasta de destino)\r\n";
        report += entry(src("docs/Depois.xls"), target("010203/040508/op0801.pdf")) + " 1\r\n";
        return report;
    }

    // The PDFs the run writes, and the folders it makes.
    std::vector<std::string> expectedPdfs() const {
        return {home("inicio.pdf"), home("tabela.pdf"), target("010203/040506/ab0101.pdf"),
                target("0102ab/0405cd/cd0201.pdf"), target("010203/040508/op0801.pdf")};
    }
    // The PDFs that must not be there: a pair not flagged "0", and every document that failed.
    std::vector<std::string> unexpectedPdfs() const {
        return {home("mapa.pdf"),
                target("010203/040506/kl0601.pdf"),
                target("010203/040506/mn0701.pdf"),
                target("010203/040506/.pdf"),
                target("010203/040506/cd0202.pdf"),
                target("010203/040506/ef0301.pdf")};
    }
    std::vector<std::string> expectedFolders() const {
        return {target("010203/040506"), target("010203/040507"), target("0102ab/0405cd"), target("010203/040508")};
    }
    // What the unattended run's last line says of it.
    static std::string expectedSummary() { return "convertidos 5, falharam 6, ignorados 1"; }

    // The status lines and counters of an unattended run with one worker, in
    // order: each line of a conversion names its document.
    std::vector<std::string> expectedStatusLines() const {
        const std::vector<std::string> steps = {"Abrindo arquivo para a conversão.",
                                                "Verificando a conversão",
                                                "Fechando arquivo.",
                                                "Arquivo convertido.",
                                                "Movendo arquivo para o Destino.",
                                                "Removendo arquivos temporários"};
        std::vector<std::string> lines = {"Aguarde, iniciando processo de conversão.",
                                          "Aguarde, verificando arquivos da pagina inicial"};
        const auto add = [&](const std::vector<std::string>& more) {
            lines.insert(lines.end(), more.begin(), more.end());
        };
        const auto named = [](const std::string& label, const std::vector<std::string>& texts) {
            std::vector<std::string> result;
            for (const std::string& text : texts)
                result.push_back(label + ": " + text);
            return result;
        };
        add(named("1/14 inicial " + src("home/Inicio.doc"), steps));
        add(named("3/14 inicial " + src("home/Tabela.xls"), steps));
        add({"0/10"});
        add(named("1/10 AB0101 " + src("docs/Memo.DOC"), steps));
        add({"1/10"});
        add(named("3/10 CD0201 " + src("docs/Planilha.XLS"), steps));
        add({"2/10", "3/10", "4/10", "5/10"});
        add(named("7/10 CD0202 " + src("docs/Falta.doc"), {"Abrindo arquivo para a conversão."}));
        add({"6/10"});
        add(named("8/10 EF0301 " + src("docs/notes.txt"),
                  {"Abrindo arquivo para a conversão.", "Verificando a conversão", "Abrindo arquivo para a conversão.",
                   "Verificando a conversão"}));
        add({"7/10", "8/10"});
        add(named("10/10 OP0801 " + src("docs/Depois.xls"), steps));
        add({"9/10"});
        return lines;
    }

private:
    std::string src(const std::string& name) const { return (m_sources / name).string(); }
    std::string home(const std::string& name) const { return (m_homeTargets / name).string(); }

    std::filesystem::path m_sources;
    std::filesystem::path m_homeTargets;
    std::string m_root;
    std::vector<qelm::authoring::HomePage> m_homePages;
    std::vector<SampleRow> m_rows;
};

} // namespace kestrintest
