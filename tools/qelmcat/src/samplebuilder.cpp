/*
 * Builds a sample CD folder: a catalogue of groups, subgroups, documents, price rows and
 * materials, plus a PDF for each document under arvore. buildSample creates the catalogue in a
 * staging folder, fills it with SampleBuilder inside one transaction, adds the edition and then
 * swaps the catalogue and arvore into place. SampleBuilder adds the section groups once and the
 * general groups once per scale copy, numbering ids in sequence. Prices come from a fixed-seed
 * generator, so the output repeats run after run. Copies after the first link their files to the
 * first copy's files.
 */
#include <qelmcat/samplebuilder.h>

#include "documentbody.h"
#include "documentfiles.h"
#include "sampleedition.h"
#include "stagingfolder.h"

#include <qelmcat/catalogue.h>
#include <qelmcat/error.h>
#include <qelmcat/samplecontent.h>
#include <qelmcat/sqlitefile.h>
#include <text/lettercase.h>

#include <set>

#include "samplecodes.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace qelm::qelmcat {

namespace {

constexpr std::string_view kCatalogueName = "dbqelmcd.swd";
// The caption of every general group document, where section documents show their subgroup's name
// instead.
constexpr std::string_view kCaption = "Catálogo de Especificações de Obras e Serviços";

// Built once. The list holds the 99 digit pairs 01 to 99 first, then every pair of digits and
// capital letters with at least one letter, except MP, TP, ET and MO: 1296 − 100 − 4 = 1192 of
// those, 1291 codes in all. General group index 0 therefore gets "01".
const std::vector<std::string>& groupCodes() {
    static const std::vector<std::string> kCodes = [] {
        const std::string digits = "0123456789";
        const std::string alphabet = digits + "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        std::vector<std::string> codes;
        for (char a : digits)
            for (char b : digits)
                if (a != '0' || b != '0')
                    codes.push_back({a, b});
        for (char a : alphabet)
            for (char b : alphabet) {
                std::string code{a, b};
                bool letter =
                    std::isalpha(static_cast<unsigned char>(a)) || std::isalpha(static_cast<unsigned char>(b));
                if (letter && code != "MP" && code != "TP" && code != "ET" && code != "MO")
                    codes.push_back(code);
            }
        return codes;
    }();
    return kCodes;
}

// Rounds to the cent with 0.01 as the floor, so 7.256 gives 7.26 and 0.004 gives 0.01 rather than
// zero.
double cents(double value) {
    return std::max(0.01, std::round(value * 100.0) / 100.0);
}

// Fixed-seed generator (SplitMix64), so that every run writes the same sample.
class Random final {
public:
    // One SplitMix64 step, whose top 53 bits are scaled into [0, 1). The builder draws in a fixed
    // order, so adding or reordering a draw changes every later price.
    double next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) / static_cast<double>(1ull << 53);
    }

private:
    std::uint64_t m_state = 20240515;
};

// The service price range of a unit, in reais.
std::pair<double, double> priceRange(std::string_view unit) {
    // Any unit not listed falls back to 10 to 300.
    if (unit == "m³")
        return {60, 650};
    if (unit == "m²")
        return {9, 190};
    if (unit == "m")
        return {6, 140};
    if (unit == "un")
        return {25, 1800};
    if (unit == "kg")
        return {9, 26};
    if (unit == "m³xkm")
        return {1.2, 4.5};
    return {10, 300};
}

// code is tipo followed by the subgroup prefix and twoDigits of a sequence number.
struct Document {
    std::string code;
    std::string tipo;
    std::string title;
};

// The documents of the general subgroup number ordinal: an ET always, the other kinds by turns.
std::vector<Document> generalDocuments(std::size_t ordinal, std::string_view prefix, std::string_view name) {
    std::vector<Document> documents;
    // Ordinals 24, 49, 74 and so on get no documents. Ordinal 6 gets ET, CM, TP, DP1 and DP2, and
    // ordinal 7 gets ET, MD, DP1, DP2 and DP3. The order is fixed, which addGeneralDocuments
    // relies on when it pairs the lists.
    if (ordinal % 25 == 24)
        return documents;
    auto add = [&](std::string_view tipo, std::size_t seq, std::string title) {
        documents.push_back({std::string(tipo) + std::string(prefix) + twoDigits(seq), std::string(tipo),
                             std::move(title) + " – " + std::string(name)});
    };
    add("ET", 1, "Especificação Técnica");
    if (ordinal % 2 == 0)
        add("CM", 1, "Critérios de Medição");
    if (ordinal % 3 == 0)
        add("TP", 1, "Composição de Preços Unitários");
    if (ordinal % 4 == 1)
        add("MP", 1, "Manual de Procedimentos");
    if (ordinal % 10 == 7)
        add("MD", 1, "Memorial Descritivo");
    for (std::size_t d = 1; d <= ordinal % 4; ++d)
        add("DP", d, "Desenho Padrão " + std::to_string(d));
    return documents;
}

class SampleBuilder final {
public:
    // The file must already be a catalogue, since buildSample creates it first. content must
    // outlive the builder. The statements are prepared in member initializers, which rely on m_db
    // being declared before them.
    SampleBuilder(const std::filesystem::path& dir, int scale, const SampleContent& content)
        : m_scale(scale), m_content(content), m_db(dir / kCatalogueName, SqliteFile::Mode::ReadWrite),
          m_files(dir / "arvore") {}

    SampleCounts build() {
        // The journal stays in memory and writes are not synced, which speeds the bulk insert; the
        // file sits in the staging folder until the build is done.
        m_db.execute("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF");
        // Every insert goes into one transaction, committed only after the text check and the
        // indexes.
        Transaction transaction(m_db);
        for (const SectionGroup& group : m_content.sectionGroups)
            addSectionGroup(group);
        // Resetting the ordinal for each copy gives a copy's subgroups the same document lists as
        // copy 0, which the hard links depend on.
        for (int copy = 0; copy < m_scale; ++copy) {
            m_subgroupOrdinal = 0;
            for (std::size_t g = 0; g < m_content.generalGroups.size(); ++g)
                addGeneralGroup(m_content.generalGroups[g], static_cast<std::size_t>(copy), g);
        }
        addMaterials();
        // This must follow every body() call, since it checks codes that body() records.
        checkDocumentTexts();
        // Once the rows are in: the indexes a catalogue of this size needs for its searches.
        createMissingIndexes(m_db);
        transaction.commit();
        return m_counts;
    }

private:
    // Ids are explicit and count up from 1, with one counter per table.
    std::int64_t addGroup(const std::string& code, std::string_view name) {
        m_insertGroup.bind(1, ++m_groupId).bind(2, std::string_view(code)).bind(3, name).run();
        ++m_counts.groups;
        return m_groupId;
    }

    std::int64_t addSubgroup(std::int64_t group, const std::string& code, std::string_view name, bool materiais) {
        m_insertSubgroup.bind(1, ++m_subgroupId).bind(2, group).bind(3, std::string_view(code)).bind(4, name);
        m_insertSubgroup.bind(5, std::int64_t{materiais ? 1 : 0}).run();
        ++m_counts.subgroups;
        return m_subgroupId;
    }

    void addDocument(std::int64_t subgroup, const Document& doc, const std::string& folder, const std::string& nome) {
        m_insertDocument.bind(1, ++m_documentId).bind(2, subgroup).bind(3, std::string_view(doc.code));
        m_insertDocument.bind(4, std::string_view(doc.title)).bind(5, std::string_view(nome));
        m_insertDocument.bind(6, std::string_view(folder)).bind(7, std::string_view(doc.tipo)).run();
        ++m_counts.documents;
    }

    void addPrice(const std::string& code, std::string_view text, std::string_view unit, std::optional<double> price) {
        m_insertPrice.bind(1, std::string_view(code)).bind(2, text).bind(3, unit).bind(4, price).run();
        ++m_counts.priceRows;
    }

    void addMaterial(const std::string& code, std::string_view text, std::string_view unit,
                     std::optional<double> price) {
        m_insertMaterial.bind(1, std::string_view(code)).bind(2, text).bind(3, unit).bind(4, price).run();
        ++m_counts.materials;
    }

    void addSectionGroup(const SectionGroup& group) {
        const std::string& groupCode = group.code;
        std::int64_t groupId = addGroup(groupCode, group.name);
        for (std::size_t s = 0; s < group.subgroups.size(); ++s) {
            const SectionSubgroup& sub = group.subgroups[s];
            // Group "05" and s = 0 give "050100"; from the tenth subgroup on, the number has two
            // digits, so the code grows by one character.
            std::string subCode = groupCode + "0" + std::to_string(s + 1) + "00";
            std::int64_t subId = addSubgroup(groupId, subCode, sub.name, false);
            for (const SectionDocument& entry : sub.documents) {
                Document doc{entry.code, entry.tipo, entry.title};
                // Without a nome, the file name is the lower-cased code plus ".pdf".
                std::string nome = entry.nome.empty() ? text::asciiLowerCase(entry.code) + ".pdf" : entry.nome;
                // A document without a code lies in its group's folder.
                std::string folder = groupCode + "/" + (entry.code.empty() ? "" : subCode + "/");
                addDocument(subId, doc, folder, nome);
                m_files.write(folder + nome, doc.title, sub.name, body(doc, groupCode, sub.name));
            }
        }
    }

    void addGeneralGroup(const GroupData& group, std::size_t copy, std::size_t index) {
        std::size_t count = m_content.generalGroups.size();
        // Each copy takes a separate run of codes: with 10 general groups, copy 1 group 2 uses
        // groupCodes()[12].
        std::string groupCode = generalGroupCode(copy * count + index);
        std::string name = group.name;
        // Copies after the first are named " – Série N", where N is copy + 1.
        if (copy > 0)
            name += " – Série " + std::to_string(copy + 1);
        std::int64_t groupId = addGroup(groupCode, name);
        for (std::size_t s = 0; s < group.subgroups.size(); ++s) {
            const SubgroupData& sub = group.subgroups[s];
            std::string prefix = groupCode + "0" + std::to_string(s + 1);
            // The subgroup's code is its heading price row, so the tree's price page finds its title.
            std::string subCode = prefix + "00";
            std::int64_t subId = addSubgroup(groupId, subCode, sub.name, sub.materiais);
            // The empty price goes only to the fourth subgroup of the first general group, in
            // every copy.
            addPriceRows(sub, prefix, index == 0 && s == 3);
            // A copy's documents are the first copy's files under its own names (hard links), so that
            // document lists are as long as the catalogue while the CD holds each file once.
            const std::string firstPrefix = generalGroupCode(index) + "0" + std::to_string(s + 1);
            addGeneralDocuments(subId, prefix, groupCode + "/" + subCode + "/", group.code, sub.name,
                                copy == 0 ? std::string() : generalGroupCode(index) + "/" + firstPrefix + "00/",
                                firstPrefix);
            ++m_subgroupOrdinal;
        }
    }

    // firstFolder empty: the documents' files are written; otherwise they are linked to the
    // files of the same documents in firstFolder, whose codes carry firstPrefix.
    void addGeneralDocuments(std::int64_t subgroup, const std::string& prefix, const std::string& folder,
                             const std::string& bodyGroup, std::string_view name, const std::string& firstFolder,
                             const std::string& firstPrefix) {
        // Both lists come from the same ordinal, so they match in length and order and differ only
        // in the code prefix; firsts[d] is thus documents[d]'s copy-0 twin.
        const std::vector<Document> firsts = generalDocuments(m_subgroupOrdinal, firstPrefix, name);
        const std::vector<Document> documents = generalDocuments(m_subgroupOrdinal, prefix, name);
        for (std::size_t d = 0; d < documents.size(); ++d) {
            const Document& doc = documents[d];
            std::string nome = text::asciiLowerCase(doc.code) + ".pdf";
            addDocument(subgroup, doc, folder, nome);
            // An empty firstFolder means copy 0, whose files are written rather than linked.
            if (firstFolder.empty())
                m_files.write(folder + nome, doc.title, kCaption, body(doc, bodyGroup, name));
            else
                m_files.link(folder + nome, firstFolder + text::asciiLowerCase(firsts[d].code) + ".pdf");
        }
    }

    // The paragraphs of a document's pages, chosen by its type, group and code.
    DocumentBody body(const Document& doc, const std::string& groupCode, std::string_view subgroupName) {
        // Only written documents pass through here, so the known codes are those of section
        // documents and of copy 0's general documents.
        m_documentsWithBodies.insert(doc.code);
        return documentBody(m_content.bodies,
                            {doc.code, doc.tipo, doc.title, groupCode, text::lowerCase(subgroupName)});
    }

    // A paragraph meant for one document that names no document of the sample is a mistake in textos.csv.
    void checkDocumentTexts() const {
        // Each code keyed in documentTexts must have been recorded by body(), or the build fails
        // before commit.
        for (const auto& [code, paragraphs] : m_content.bodies.documentTexts)
            if (!m_documentsWithBodies.count(code))
                throw CatalogueError("sample file textos.csv: no document of code \"" + code + "\"");
    }

    void addPriceRows(const SubgroupData& sub, const std::string& prefix, bool withEmptyPrice) {
        // A subgroup without price rows also skips the random draw, so the later prices depend on
        // which subgroups have rows.
        if (sub.priceRows == PriceRows::None)
            return;
        // The heading row has no unit and no price.
        addPrice(prefix + "00", sub.name, "", std::nullopt);
        std::size_t item = 0;
        for (const ServiceStem& stem : sub.services) {
            const std::vector<std::string>& variants = m_content.variants(stem.variants);
            auto [low, high] = priceRange(stem.unit);
            // One draw per stem, then each variant adds 18% of the base: a base of 100 gives
            // 100.00, 118.00 and 136.00.
            double base = low + (high - low) * m_random.next();
            for (std::size_t v = 0; v < variants.size(); ++v) {
                std::string text = stem.text;
                if (!variants[v].empty())
                    text += ", " + variants[v];
                // Item numbers run on across stems, so item 3 may belong to the second stem.
                ++item;
                std::optional<double> price = cents(base * (1.0 + 0.18 * static_cast<double>(v)));
                // One service still waiting for its price: pages show an empty cell.
                if (withEmptyPrice && item == 3)
                    price.reset();
                addPrice(prefix + twoDigits(item), text, stem.unit, price);
            }
        }
    }

    // Codes have one level per part: group, then family, then kind, then item, each heading padded
    // with zeros. The empty price falls on the first group's second family's fifth kind.
    void addMaterials() {
        const std::vector<MaterialGroup>& groups = m_content.materialGroups;
        for (std::size_t a = 0; a < groups.size(); ++a) {
            std::string level1 = "M" + twoDigits(a + 1);
            addMaterial(level1 + "0000000", groups[a].name, "", std::nullopt);
            for (std::size_t b = 0; b < groups[a].families.size(); ++b) {
                const MaterialFamily& family = groups[a].families[b];
                std::string level2 = level1 + twoDigits(b + 1);
                addMaterial(level2 + "00000", family.name, "", std::nullopt);
                for (std::size_t c = 0; c < family.kinds.size(); ++c)
                    addKind(family, level2 + twoDigits(c + 1), family.kinds[c], a == 0 && b == 1 && c == 4);
            }
        }
    }

    // A level 3 group and its items: every variant of its family, once per copy.
    void addKind(const MaterialFamily& family, const std::string& level3, const MaterialKind& kind,
                 bool withEmptyPrice) {
        addMaterial(level3 + "000", kind.name, "", std::nullopt);
        // One draw per kind puts its price between 0.8 and 1.3 times the family's base price.
        double kindPrice = family.basePrice * (0.8 + 0.5 * m_random.next());
        std::size_t item = 0;
        // Item numbers run across copies: with 4 variants, copy 1 takes items 5 to 8, and its
        // prices are 3% above copy 0's.
        for (int copy = 0; copy < m_scale; ++copy)
            for (const MaterialVariant& variant : family.variants) {
                // A kind's own unit, when it has one, wins over the variant's.
                const std::string& unit = kind.unit.empty() ? variant.unit : kind.unit;
                std::string description = kind.name + ", " + variant.text;
                if (copy > 0)
                    description += " – ref. " + std::to_string(copy + 1);
                ++item;
                std::optional<double> price = cents(kindPrice * variant.factor * (1.0 + 0.03 * copy));
                if (withEmptyPrice && copy == 0 && item == 3)
                    price.reset();
                // Items below 100 get "0" before twoDigits, and 100 on are written in full, so
                // item 123 gives "123".
                addMaterial(level3 + (item < 100 ? "0" + twoDigits(item) : std::to_string(item)), description, unit,
                            price);
            }
    }

    int m_scale = 1;
    const SampleContent& m_content;
    SqliteFile m_db;
    DocumentFiles m_files;
    Random m_random;
    SampleCounts m_counts;
    std::int64_t m_groupId = 0;
    std::int64_t m_subgroupId = 0;
    std::int64_t m_documentId = 0;
    // Counts general subgroups within one copy and resets at each copy.
    std::size_t m_subgroupOrdinal = 0;
    // The std::less<> comparator lets count look codes up without a copy.
    std::set<std::string, std::less<>> m_documentsWithBodies;
    Statement m_insertGroup = m_db.prepare("INSERT INTO diretorios (ID, codigo, descricao) VALUES (?, ?, ?)");
    Statement m_insertSubgroup =
        m_db.prepare("INSERT INTO subdiretorios (ID, ID_DIR, codigo, descricao, materiais) VALUES (?, ?, ?, ?, ?)");
    Statement m_insertDocument = m_db.prepare(
        "INSERT INTO arquivos (ID, ID_SUB, codigo, descricao, nome, caminho, tipo) VALUES (?, ?, ?, ?, ?, ?, ?)");
    Statement m_insertPrice =
        m_db.prepare("INSERT INTO tabela_precos (codigo, servicos, unidade, preco) VALUES (?, ?, ?, ?)");
    Statement m_insertMaterial =
        m_db.prepare("INSERT INTO tabela_materiais (codigo, material, unidade, preco) VALUES (?, ?, ?, ?)");
};

} // namespace

std::string generalGroupCode(std::size_t index) {
    // With 1291 codes, the index must be below 1291.
    if (index >= groupCodes().size())
        throw CatalogueError("no group code left for general group " + std::to_string(index + 1));
    return groupCodes()[index];
}

int maxSampleScale() {
    // Every copy of every general group needs its own code, hence the integer division: with 10
    // general groups the largest scale is 129.
    return static_cast<int>(groupCodes().size() / sampleContent().generalGroups.size());
}

SampleCounts buildSample(const std::filesystem::path& dir, int scale, int edition) {
    // The range is checked here as well as by the command line, for callers that skip parseScale.
    if (scale < 1 || scale > maxSampleScale())
        throw CatalogueError("the scale must be a whole number from 1 to " + std::to_string(maxSampleScale()));
    std::error_code error;
    // The result of create_directories is ignored, and is_directory alone decides, so a folder
    // that already exists passes.
    std::filesystem::create_directories(dir, error);
    if (!std::filesystem::is_directory(dir, error))
        throw CatalogueError("cannot create folder " + dir.string());
    // Built beside the earlier sample, which stays whole until the new one is complete.
    StagingFolder staging(dir);
    // The catalogue is created empty first, because SampleBuilder opens an existing file
    // read-write.
    createCatalogue(staging.path() / kCatalogueName);
    // The builder is a temporary, so its connection and statements are destroyed at the end of
    // this statement, before the edition step touches the catalogue.
    SampleCounts counts = SampleBuilder(staging.path(), scale, sampleContent()).build();
    makeSampleEdition(staging.path(), edition);
    staging.swapInto(dir, std::string(kCatalogueName), "arvore");
    return counts;
}

} // namespace qelm::qelmcat
