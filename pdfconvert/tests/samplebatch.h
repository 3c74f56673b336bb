#pragma once

// A sample authoring database for batch runs, with the report and the output
// each kind of row must give: home-page pairs flagged "0" and otherwise, a
// document converted into a new folder tree, a "17" row, a missing source, a
// kind that is never printed (two attempts, then " 0"), codes that would lead
// outside the destination root, and a row already converted.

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
            {"CD0202", "010203/040506", src("docs/Falta.doc")},
            {"EF0301", "010203/040506", src("docs/notes.txt")},
            {"../../../GH0401", "010203/040506", src("docs/Memo.DOC")},
            {"IJ0501", "010203/040506", src("docs/Done.doc"), "1"},
        };
    }

    // The documents on disk (all but the missing one) and the home targets' folder.
    void makeFiles(const std::function<void(const std::filesystem::path&)>& makeDocument) const {
        std::filesystem::create_directories(m_homeTargets);
        for (const char* name : {"home/Inicio.doc", "home/Mapa.xls", "home/Tabela.xls", "docs/Memo.DOC",
                                 "docs/Skip.doc", "docs/Planilha.XLS", "docs/Done.doc"}) {
            std::filesystem::create_directories((m_sources / name).parent_path());
            makeDocument(m_sources / name);
        }
        std::ofstream(m_sources / "docs/notes.txt") << "plain text\n";
    }

    void fill(qelm::authoring::Connection& connection) {
        qelm::authoring::CreateAuthoringTables(connection);
        qelm::authoring::SetHomePages(connection, m_homePages);
        for (SampleRow& row : m_rows)
            row.id = qelm::authoring::AddDocument(connection, {row.codigo, row.caminho, row.source, row.pdfConvert});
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
    static std::vector<std::string> expectedFlags() { return {"1", "0", "1", "0", "0", "0", "1"}; }

    std::string target(const std::string& below) const { return m_root + below; }
    std::string homeTarget(const std::string& name) const { return home(name); }
    const std::vector<SampleRow>& rows() const { return m_rows; }

    // The pending rows counted, and those handled (all but the "17" row).
    static constexpr int kPending = 6;
    static constexpr int kHandled = 5;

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
        report += entry(src("docs/Falta.doc"), target("010203/040506/cd0202.pdf")) + " 0\r\n";
        report += entry(src("docs/notes.txt"), target("010203/040506/ef0301.pdf")) + " 0\r\n";
        report += entry(src("docs/Memo.DOC"), target("010203/040506/../../../gh0401.pdf")) +
                  " 0 (recusado: Caminho ou Codigo leva para fora da pasta de destino)\r\n";
        return report;
    }

    // The PDFs the run writes, and the folders it makes.
    std::vector<std::string> expectedPdfs() const {
        return {home("inicio.pdf"), home("tabela.pdf"), target("010203/040506/ab0101.pdf"),
                target("0102ab/0405cd/cd0201.pdf")};
    }
    std::vector<std::string> expectedFolders() const {
        return {target("010203/040506"), target("010203/040507"), target("0102ab/0405cd")};
    }

    // The status lines and counters of an unattended run, in order.
    static std::vector<std::string> expectedStatusLines() {
        const std::vector<std::string> converted = {"Abrindo arquivo para a conversão.", "Verificando a conversão",
                                                    "Fechando arquivo.", "Arquivo convertido.",
                                                    "Movendo arquivo para o Destino.",
                                                    "Removendo arquivos temporários"};
        std::vector<std::string> lines = {"Aguarde, iniciando processo de conversão.",
                                          "Aguarde, verificando arquivos da pagina inicial"};
        const auto add = [&](const std::vector<std::string>& more) { lines.insert(lines.end(), more.begin(), more.end()); };
        add(converted);
        add(converted);
        add({"0/6"});
        add(converted);
        add({"1/6"});
        add(converted);
        add({"2/6", "Abrindo arquivo para a conversão.", "3/6"});
        add({"Abrindo arquivo para a conversão.", "Verificando a conversão", "Abrindo arquivo para a conversão.",
             "Verificando a conversão", "4/6", "5/6"});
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
