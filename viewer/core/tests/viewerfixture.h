#pragma once

// A fresh QELM_ROOT per test with an empty catalogue in its system folder, a
// support class answering with that folder, and helpers to fill the
// catalogue and to spell expected page files.

#include <viewer/supportfunctions.h>
#include <viewer/viewercore.h>

#include <qelmcat/catalogue.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

namespace qelm::viewer {

inline void PrintTo(const TreeNode& node, std::ostream* out) {
    *out << "{'" << node.parentKey << "', '" << node.key << "', '" << node.text << "', " << node.image << ", "
         << node.selectedImage << ", '" << node.tag << "', " << (node.expanded ? "+" : "") << "}";
}

} // namespace qelm::viewer

namespace qelm::viewer::test {

// The support class as the tests need it: the test's system folder, and the
// file part of a path split at "/".
class FakeSupport final : public SupportFunctions {
public:
    std::string sysDir;
    std::string GetWindowsSysDir() override { return sysDir; }
    std::string StripPathFile(const std::string& path) override {
        std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }
};

// Lines joined as the pages write them: each followed by CR LF.
inline std::string crlf(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (std::string_view line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

// UTF-8 text of Latin-1 letters as the single bytes a page file holds.
inline std::string latin1(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c == 0xC2 || c == 0xC3) {
            out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            EXPECT_LT(c, 0x80) << "expected texts hold only Latin-1 letters";
            out += static_cast<char>(c);
        }
    }
    return out;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The fifteen lines the table pages begin with.
inline std::string tableShell(std::string_view titleLine) {
    return crlf({
        "<html>",
        "<head>",
        titleLine,
        "<meta http-equiv='Content-Type' content='text/html; charset=iso-8859-1'>",
        "</head>",
        "<style type='text/css'>",
        "<!--",
        ".claro {  font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 10px; color: #000000; "
        "text-decoration: none}",
        ".escuro {  font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 10px; color: #FFFFFF; "
        "text-decoration: none}",
        ".claro:hover {  color: #FF0000}",
        ".escuro:hover {  color: #FFFF00}",
        "-->",
        "</style>",
        "<body bgcolor='#EEEEEE' text='#000000' leftmargin='5' rightmargin='5' bottommargin='5' topmargin='5' "
        "marginwidth='5' marginheight='5'>",
        "<table width='100%' border='0' cellspacing='0' cellpadding='4'>",
    });
}

class ViewerFixture : public ::testing::Test {
protected:
    static constexpr const char* kAppPath = "/cd/";

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "viewer-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        setenv("QELM_ROOT", m_root.c_str(), 1);
        std::filesystem::create_directories(m_root / "system");
        m_support.sysDir = (m_root / "system").string() + "/";
        qelmcat::createCatalogue(m_root / "system" / kCatalogFile);
        m_core = std::make_unique<ViewerCore>(m_support, kAppPath);
    }

    void TearDown() override {
        m_core.reset();
        std::filesystem::remove_all(m_root);
    }

    ViewerCore& core() { return *m_core; }
    FakeSupport& support() { return m_support; }
    std::string sysDir() const { return m_support.sysDir; }
    std::string page(const char* name) const { return m_support.sysDir + name; }

    void exec(std::string_view sql, const std::vector<com::Variant>& params) {
        m_core->catalog().dbCatalog().Execute(sql, params);
    }
    void group(int id, const char* codigo, const char* descricao) {
        exec("INSERT INTO diretorios (ID, codigo, descricao) VALUES (?, ?, ?)", {id, codigo, descricao});
    }
    void subgroup(int id, int idDir, const char* codigo, const char* descricao, com::Variant materiais = 0) {
        exec("INSERT INTO subdiretorios (ID, ID_DIR, codigo, descricao, materiais) VALUES (?, ?, ?, ?, ?)",
             {id, idDir, codigo, descricao, materiais});
    }
    void document(int id, int idSub, com::Variant codigo, const char* descricao, const char* nome,
                  const char* caminho, const char* tipo) {
        exec("INSERT INTO arquivos (ID, ID_SUB, codigo, descricao, nome, caminho, tipo) VALUES (?, ?, ?, ?, ?, ?, ?)",
             {id, idSub, codigo, descricao, nome, caminho, tipo});
    }
    void price(const char* codigo, com::Variant servicos, const char* unidade, com::Variant preco) {
        exec("INSERT INTO tabela_precos (codigo, servicos, unidade, preco) VALUES (?, ?, ?, ?)",
             {codigo, servicos, unidade, preco});
    }
    void material(const char* codigo, const char* descricao, com::Variant unidade = com::Variant::null(),
                  com::Variant preco = com::Variant::null()) {
        exec("INSERT INTO tabela_materiais (codigo, material, unidade, preco) VALUES (?, ?, ?, ?)",
             {codigo, descricao, unidade, preco});
    }

private:
    std::filesystem::path m_root;
    FakeSupport m_support;
    std::unique_ptr<ViewerCore> m_core;
};

} // namespace qelm::viewer::test
