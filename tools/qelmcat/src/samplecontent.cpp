/*
 * Reads the sample catalogue's CSV files into one SampleContent and keeps a built-in copy of it.
 * SampleReader::read opens each file by name through the given reader, in a fixed order where
 * every level comes after the level it belongs to. Each row is appended to the vectors of its
 * parent row. Private maps from code to position, filled as rows arrive, let later files find
 * their parent rows, and checks make each code equal the one its position gives. Errors are
 * CatalogueErrors prefixed with the file name, and row errors also carry the row's line.
 */
#include <qelmcat/samplecontent.h>

#include "csvtable.h"
#include "samplecodes.h"
#include "samplefiles.h"

#include <qelmcat/error.h>
#include <qelmcat/samplebuilder.h>
#include <text/windows1252.h>

#include <charconv>
#include <cmath>
#include <map>

namespace qelm::qelmcat {

namespace {

// The code a subgroup takes from its place in its group: group code, "0", its number, "00".
std::string subgroupCode(std::string_view group, std::size_t index) {
    // Positions count from one, so the second subgroup (index 1) of group "03" must carry
    // "030200"; readSectionSubgroups and readSubgroups compare each row's code against this.
    return std::string(group) + "0" + std::to_string(index + 1) + "00";
}

// Every row error goes through here, so its message starts with the row's line in the CSV file;
// being noreturn lets value-returning helpers such as priceRows end on a call to it.
[[noreturn]] void failAt(const CsvRecord& row, const std::string& what) {
    throw CatalogueError("linha " + std::to_string(row.line) + ": " + what);
}

// A row whose code differs from the one its position gives stops the whole read; it is never
// renumbered.
void expectCode(const CsvRecord& row, const std::string& code, const std::string& expected) {
    if (code != expected)
        failAt(row, "o código \"" + code + "\" onde o seu lugar dá \"" + expected + "\"");
}

// Where each code of a level lies: the index of its parent and its own index below that parent.
using CodeIndex = std::map<std::string, std::pair<std::size_t, std::size_t>, std::less<>>;

// Finds the parent of a row that names it by code in a column of its own; the parent must come
// from a file read earlier, or the row fails.
std::pair<std::size_t, std::size_t> lookUp(const CodeIndex& index, const CsvRecord& row, std::string_view code) {
    auto found = index.find(code);
    if (found == index.end())
        failAt(row, "nenhuma linha de código \"" + std::string(code) + "\" a que pertencer");
    return found->second;
}

// The parent of a code from its leading characters, in the codes of the level above.
std::size_t parentOf(const std::map<std::string, std::size_t, std::less<>>& parents, const CsvRecord& row,
                     const std::string& code, std::size_t prefixLength) {
    // The code must be longer than the prefix, so a bare parent code such as "01" in a subgroup
    // file fails instead of matching itself; the transparent std::less<> lets the map search with
    // the string_view slice without building a string.
    auto found =
        code.size() > prefixLength ? parents.find(std::string_view(code).substr(0, prefixLength)) : parents.end();
    if (found == parents.end())
        failAt(row, "o código \"" + code + "\" não começa com o código de uma linha a que pertença");
    return found->second;
}

// An empty cell yields the caller's default (0 for a family's base price, 1 for a variant's
// factor) instead of failing.
double number(const CsvRecord& row, const std::string& cell, double empty) {
    if (cell.empty())
        return empty;
    double value = 0;
    // from_chars must consume the whole cell, so "12.5" parses but "12,5" stops at the comma and
    // fails the end test; infinities and NaN are refused by the isfinite test.
    auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    if (ec != std::errc() || end != cell.data() + cell.size() || !std::isfinite(value))
        failAt(row, "\"" + cell + "\" não é um número (algarismos, ponto decimal)");
    return value;
}

// Only the exact texts "0" and "1" pass; "true", " 1" or an empty cell fail.
bool flag(const CsvRecord& row, const std::string& cell) {
    if (cell != "0" && cell != "1")
        failAt(row, "materiais é 0 ou 1, não \"" + cell + "\"");
    return cell == "1";
}

// Maps the three accepted words of the precos column to PriceRows; any other text, an empty cell
// included, fails.
PriceRows priceRows(const CsvRecord& row, const std::string& cell) {
    if (cell == "lista")
        return PriceRows::Listed;
    if (cell == "titulo")
        return PriceRows::HeadingOnly;
    if (cell == "nenhuma")
        return PriceRows::None;
    failAt(row, "precos é lista, titulo ou nenhuma, não \"" + cell + "\"");
}

// Fills one SampleContent and keeps, per level, code-to-position maps that the later files use to
// attach rows to their parents; read moves the content out, so an instance serves a single read.
class SampleReader final {
public:
    explicit SampleReader(const SampleFileReader& file) : m_file(file) {}

    // The order is required: variantes before servicos, whose sets it checks, and each level of
    // sections, groups and materials before the level that looks its codes up; a file read too
    // early would meet empty maps and fail on its first row.
    SampleContent read() {
        inFile("variantes.csv", {"conjunto", "variante"}, [&](const CsvTable& t) { readVariants(t); });
        inFile("secoes.csv", {"codigo", "descricao"}, [&](const CsvTable& t) { readSections(t); });
        inFile("secoes_subgrupos.csv", {"codigo", "descricao"}, [&](const CsvTable& t) { readSectionSubgroups(t); });
        inFile("secoes_documentos.csv", {"subgrupo", "codigo", "tipo", "descricao", "nome"},
               [&](const CsvTable& t) { readSectionDocuments(t); });
        inFile("grupos.csv", {"codigo", "descricao"}, [&](const CsvTable& t) { readGroups(t); });
        inFile("subgrupos.csv", {"codigo", "descricao", "materiais", "precos"},
               [&](const CsvTable& t) { readSubgroups(t); });
        inFile("servicos.csv", {"subgrupo", "servico", "unidade", "variantes"},
               [&](const CsvTable& t) { readServices(t); });
        inFile("materiais_grupos.csv", {"codigo", "material"}, [&](const CsvTable& t) { readMaterialGroups(t); });
        inFile("materiais_familias.csv", {"codigo", "material", "preco_base"},
               [&](const CsvTable& t) { readFamilies(t); });
        inFile("materiais_tipos.csv", {"codigo", "material", "unidade"}, [&](const CsvTable& t) { readKinds(t); });
        inFile("materiais_variantes.csv", {"familia", "variante", "unidade", "fator"},
               [&](const CsvTable& t) { readMaterialVariants(t); });
        inFile("textos.csv", {"uso", "chave", "texto"}, [&](const CsvTable& t) { readBodyTexts(t); });
        return std::move(m_content);
    }

private:
    // Opens the named file through the reader with the column names it is read by, and re-throws
    // any CatalogueError with the file name in front, so a message reads file, then line, then the
    // fault.
    template <typename Read> void inFile(std::string_view name, std::vector<std::string_view> columns, Read read) {
        try {
            read(CsvTable(m_file(name), std::move(columns)));
        } catch (const CatalogueError& error) {
            throw CatalogueError("arquivo do exemplo " + std::string(name) + ": " + error.what());
        }
    }

    // Rows of one set may lie anywhere in the file; each is appended to its set, so a set keeps
    // its variants in file order.
    void readVariants(const CsvTable& t) {
        for (const CsvRecord& row : t.rows()) {
            const std::string& set = t.cell(row, "conjunto");
            if (set.empty())
                failAt(row, "uma variante sem o seu conjunto");
            m_content.serviceVariants[set].push_back(t.cell(row, "variante"));
        }
    }

    // Section codes are not checked against their position; a repeated code makes the index point
    // at its later row, so later files attach only there.
    void readSections(const CsvTable& t) {
        for (const CsvRecord& row : t.rows()) {
            m_sectionIndex[t.cell(row, "codigo")] = m_content.sectionGroups.size();
            m_content.sectionGroups.push_back({t.cell(row, "codigo"), t.cell(row, "descricao"), {}});
        }
    }

    void readSectionSubgroups(const CsvTable& t) {
        for (const CsvRecord& row : t.rows()) {
            const std::string& code = t.cell(row, "codigo");
            // A section subgroup's parent is the section whose two-character code begins its own.
            std::size_t g = parentOf(m_sectionIndex, row, code, 2);
            SectionGroup& group = m_content.sectionGroups[g];
            // The recorded pair (section, subgroup) is what lets secoes_documentos.csv place its
            // rows.
            expectCode(row, code, subgroupCode(group.code, group.subgroups.size()));
            m_sectionSubgroups[code] = {g, group.subgroups.size()};
            group.subgroups.push_back({t.cell(row, "descricao"), {}});
        }
    }

    void readSectionDocuments(const CsvTable& t) {
        for (const CsvRecord& row : t.rows()) {
            auto [g, s] = lookUp(m_sectionSubgroups, row, t.cell(row, "subgrupo"));
            SectionDocument doc{t.cell(row, "codigo"), t.cell(row, "tipo"), t.cell(row, "descricao"),
                                t.cell(row, "nome")};
            // A document may lack its code or its file name, but not both.
            if (doc.code.empty() && doc.nome.empty())
                failAt(row, "um documento sem código precisa do nome do arquivo (nome)");
            m_content.sectionGroups[g].subgroups[s].documents.push_back(std::move(doc));
        }
    }

    // The builder gives the general groups their codes by their place; the file says which they are.
    void readGroups(const CsvTable& t) {
        for (const CsvRecord& row : t.rows()) {
            const std::string& code = t.cell(row, "codigo");
            // The first row must carry the code generalGroupCode gives for position 0, the next
            // the one for position 1, and so on.
            expectCode(row, code, generalGroupCode(m_content.generalGroups.size()));
            m_groupIndex[code] = m_content.generalGroups.size();
            m_content.generalGroups.push_back({code, t.cell(row, "descricao"), {}});
        }
    }

    void readSubgroups(const CsvTable& t) {
        for (const CsvRecord& row : t.rows()) {
            const std::string& code = t.cell(row, "codigo");
            // Same scheme as section subgroups: the first two characters pick the group, and the
            // code must match the position, so the third subgroup of "02" is "020300".
            std::size_t g = parentOf(m_groupIndex, row, code, 2);
            GroupData& group = m_content.generalGroups[g];
            expectCode(row, code, subgroupCode(group.code, group.subgroups.size()));
            m_subgroups[code] = {g, group.subgroups.size()};
            // The materiais and precos cells are parsed here, so a bad flag or price word fails on
            // this row.
            group.subgroups.push_back({t.cell(row, "descricao"),
                                       flag(row, t.cell(row, "materiais")),
                                       {},
                                       priceRows(row, t.cell(row, "precos"))});
        }
    }

    void readServices(const CsvTable& t) {
        for (const CsvRecord& row : t.rows()) {
            auto [g, s] = lookUp(m_subgroups, row, t.cell(row, "subgrupo"));
            const std::string& set = t.cell(row, "variantes");
            // An empty set is allowed; a named one must already exist from variantes.csv, which
            // read loads first.
            if (!set.empty() && !m_content.serviceVariants.count(set))
                failAt(row, "nenhum conjunto de variantes \"" + set + "\" em variantes.csv");
            m_content.generalGroups[g].subgroups[s].services.push_back(
                {t.cell(row, "servico"), t.cell(row, "unidade"), set});
        }
    }

    void readMaterialGroups(const CsvTable& t) {
        for (const CsvRecord& row : t.rows()) {
            const std::string& code = t.cell(row, "codigo");
            // Material group codes are "M" plus the two-digit position counted from one: the third
            // row must read "M03".
            expectCode(row, code, "M" + twoDigits(m_content.materialGroups.size() + 1));
            m_materialGroupIndex[code] = m_content.materialGroups.size();
            m_content.materialGroups.push_back({t.cell(row, "material"), {}});
        }
    }

    void readFamilies(const CsvTable& t) {
        for (const CsvRecord& row : t.rows()) {
            const std::string& code = t.cell(row, "codigo");
            std::size_t g = parentOf(m_materialGroupIndex, row, code, 3);
            std::vector<MaterialFamily>& families = m_content.materialGroups[g].families;
            // A family belongs to the group of its first three characters and is numbered within
            // it: the first family of "M01" is "M0101", the second "M0102".
            expectCode(row, code, code.substr(0, 3) + twoDigits(families.size() + 1));
            m_families[code] = {g, families.size()};
            families.push_back({t.cell(row, "material"), number(row, t.cell(row, "preco_base"), 0), {}, {}});
        }
    }

    // Resolves a family code, through the index readFamilies filled, to the family inside
    // m_content.
    MaterialFamily& family(const CsvRecord& row, std::string_view code) {
        auto [g, f] = lookUp(m_families, row, code);
        return m_content.materialGroups[g].families[f];
    }

    void readKinds(const CsvTable& t) {
        for (const CsvRecord& row : t.rows()) {
            const std::string& code = t.cell(row, "codigo");
            // Kind codes are a five-character family code plus two digits; five characters or
            // fewer cannot hold a family prefix and fail here.
            if (code.size() <= 5)
                failAt(row, "o código \"" + code + "\" não começa com o código de uma linha a que pertença");
            MaterialFamily& parent = family(row, std::string_view(code).substr(0, 5));
            // The first kind of family "M0101" must be "M010101", the second "M010102".
            expectCode(row, code, code.substr(0, 5) + twoDigits(parent.kinds.size() + 1));
            parent.kinds.push_back({t.cell(row, "material"), t.cell(row, "unidade")});
        }
    }

    void readMaterialVariants(const CsvTable& t) {
        for (const CsvRecord& row : t.rows()) {
            // Variants are not numbered: each row names its family in the familia column, and an
            // empty fator means 1.
            MaterialVariant variant{t.cell(row, "variante"), t.cell(row, "unidade"),
                                    number(row, t.cell(row, "fator"), 1)};
            family(row, t.cell(row, "familia")).variants.push_back(std::move(variant));
        }
    }

    // Paragraphs go into PDF documents in WinAnsiEncoding: each must have the same text there.
    void readBodyTexts(const CsvTable& t) {
        BodyTexts& bodies = m_content.bodies;
        for (const CsvRecord& row : t.rows()) {
            const std::string& use = t.cell(row, "uso");
            const std::string& key = t.cell(row, "chave");
            const std::string& paragraph = t.cell(row, "texto");
            if (paragraph.empty())
                failAt(row, "um parágrafo sem texto");
            // Converting to Windows-1252 and back must give the same text, so any character the
            // conversion cannot keep makes the row fail.
            if (text::fromWindows1252(text::toWindows1252(paragraph)) != paragraph)
                failAt(row, "um caractere que o Windows-1252 (a codificação dos documentos) não tem");
            // General paragraphs need no key and skip the key check below.
            if (use == "geral") {
                bodies.general.push_back(paragraph);
                continue;
            }
            // Every other use files its paragraphs under a key, appended in file order.
            if (key.empty())
                failAt(row, "o uso " + use + " precisa da sua chave");
            if (use == "abertura")
                bodies.openings[key].push_back(paragraph);
            else if (use == "fecho")
                bodies.closings[key].push_back(paragraph);
            else if (use == "grupo")
                bodies.groupTexts[key].push_back(paragraph);
            else if (use == "documento")
                bodies.documentTexts[key].push_back(paragraph);
            else
                failAt(row, "uso é abertura, fecho, grupo, geral ou documento, não \"" + use + "\"");
        }
        // Checked after all rows: the file must hold at least one general paragraph, and this
        // error carries no line number.
        if (bodies.general.empty())
            throw CatalogueError("nenhum parágrafo de uso geral");
    }

    // Held by reference, so the reader must outlive read.
    const SampleFileReader& m_file;
    SampleContent m_content;
    // Section, general group and material group codes mapped to their positions in m_content; used
    // only while reading.
    std::map<std::string, std::size_t, std::less<>> m_sectionIndex;
    std::map<std::string, std::size_t, std::less<>> m_groupIndex;
    std::map<std::string, std::size_t, std::less<>> m_materialGroupIndex;
    // Codes of section subgroups, general subgroups and families mapped to their (parent, own)
    // positions, for the files that hang rows below them.
    CodeIndex m_sectionSubgroups;
    CodeIndex m_subgroups;
    CodeIndex m_families;
};

} // namespace

// An empty set name stands for a single variant with no text, so a service without a set still
// yields one entry; an unknown name throws.
const std::vector<std::string>& SampleContent::variants(std::string_view set) const {
    static const std::vector<std::string> kOneWithoutText = {""};
    if (set.empty())
        return kOneWithoutText;
    auto found = serviceVariants.find(set);
    if (found == serviceVariants.end())
        throw CatalogueError("nenhum conjunto de variantes \"" + std::string(set) + "\"");
    return found->second;
}

// Takes the files from whatever reader it is given, so the same checks apply to any source of
// them.
SampleContent readSampleContent(const SampleFileReader& file) {
    return SampleReader(file).read();
}

// Built on the first call from the files compiled into the program, then returned by reference on
// every later call; a missing embedded file fails with its name.
const SampleContent& sampleContent() {
    static const SampleContent kContent = readSampleContent([](std::string_view name) {
        std::optional<std::string_view> text = builtInSampleFile(name);
        if (!text)
            throw CatalogueError("o programa foi compilado sem o arquivo do exemplo " + std::string(name));
        return *text;
    });
    return kContent;
}

} // namespace qelm::qelmcat
