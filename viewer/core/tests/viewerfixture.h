#pragma once

// A fresh QELM_ROOT per test with an empty catalogue in its system folder, a
// support class answering with that folder, and helpers to fill the
// catalogue and to spell expected page files.

#include <testsupport/files.h>
#include <testsupport/temproot.h>

#include <viewer/supportfunctions.h>
#include <viewer/viewercore.h>

#include <qelmcat/catalogue.h>

#include <text/html.h>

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
#include <utility>
#include <vector>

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
    return qelm::testing::readFile(path);
}

// One attribute of a tag of a page, its value with character references turned
// back into characters, as the browser hands it on.
struct PageAttribute {
    std::string tag;
    std::string name;
    std::string value;
};

// The attributes of every start tag of a page, split as an HTML tokenizer
// splits them: a value ends at its closing quote, or without quotes at a blank
// or ">". Comments and end tags are skipped.
inline std::vector<PageAttribute> pageAttributes(std::string_view page) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    std::vector<PageAttribute> attributes;
    std::size_t i = 0;
    while ((i = page.find('<', i)) != std::string_view::npos) {
        if (page.substr(i, 4) == "<!--") {
            std::size_t end = page.find("-->", i + 4);
            i = end == std::string_view::npos ? page.size() : end + 3;
            continue;
        }
        if (i + 1 >= page.size() || !letter(page[i + 1])) {
            ++i;
            continue;
        }
        std::size_t at = i + 1;
        std::string tag;
        while (at < page.size() && !blank(page[at]) && page[at] != '>' && page[at] != '/')
            tag += page[at++];
        while (at < page.size() && page[at] != '>') {
            if (blank(page[at]) || page[at] == '/') {
                ++at;
                continue;
            }
            std::string name;
            while (at < page.size() && !blank(page[at]) && page[at] != '=' && page[at] != '>' && page[at] != '/')
                name += page[at++];
            while (at < page.size() && blank(page[at]))
                ++at;
            std::string value;
            if (at < page.size() && page[at] == '=') {
                ++at;
                while (at < page.size() && blank(page[at]))
                    ++at;
                if (at < page.size() && (page[at] == '\'' || page[at] == '"')) {
                    char quote = page[at++];
                    std::size_t end = page.find(quote, at);
                    end = end == std::string_view::npos ? page.size() : end;
                    value = page.substr(at, end - at);
                    at = end + 1;
                } else {
                    while (at < page.size() && !blank(page[at]) && page[at] != '>')
                        value += page[at++];
                }
            }
            attributes.push_back({tag, name, qelm::text::decodedHtml(value)});
        }
        i = at;
    }
    return attributes;
}

// The values of the named attribute across the page, in order.
inline std::vector<std::string> attributeValues(std::string_view page, std::string_view name) {
    std::vector<std::string> values;
    for (const PageAttribute& attribute : pageAttributes(page))
        if (attribute.name == name)
            values.push_back(attribute.value);
    return values;
}

class ViewerFixture : public qelm::testing::TempRoot {
protected:
    static constexpr const char* kAppPath = "/cd/";

    void SetUp() override {
        TempRoot::SetUp();
        m_root = root();
        std::filesystem::create_directories(m_root / "system");
        m_support.sysDir = (m_root / "system").string() + "/";
        qelmcat::createCatalogue(m_root / "system" / kCatalogFile);
        m_core = std::make_unique<ViewerCore>(m_support, kAppPath);
    }

    void TearDown() override {
        m_core.reset();
        TempRoot::TearDown();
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
    void document(int id, int idSub, com::Variant codigo, const char* descricao, const char* nome, const char* caminho,
                  const char* tipo) {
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
