/*
 * Moves a freshly built sample catalogue forward to a given edition, in the SQLite file and in the
 * arvore folder beside it. makeSampleEdition opens the database, starts one transaction and runs
 * an EditionStep for each edition from 2 up to the target in turn, so edition n holds the changes
 * of all editions before it; then it writes the edition's identity and commits. Each step draws
 * from its own fixed-seed generator over every numeric price, then applies service, material and
 * document changes at codes computed from its edition number.
 */
#include "sampleedition.h"

#include "samplecodes.h"

#include <pdfwriter/pdfwriter.h>
#include <qelmcat/error.h>
#include <qelmcat/sqlitefile.h>

#include <edition/identity.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace qelm::qelmcat {

namespace {

// Written both as the identity's titulo and as the document title of every PDF a step writes.
constexpr std::string_view kTitle = "Catálogo de Especificações de Obras e Serviços";

// The reference month of an edition: April 2026 for the first.
std::string referenceMonth(int edition, int monthsLater = 0) {
    // Months are counted from year zero: edition 1 gives 24315, that is 2026 and month index 3, so
    // "2026-04"; edition 10 gives 24324, so "2027-01".
    const int months = 2026 * 12 + 3 + (edition - 1) + monthsLater;
    return std::to_string(months / 12) + "-" + twoDigits(static_cast<std::size_t>(months % 12 + 1));
}

// Fixed-seed generator (SplitMix64), one seed per edition.
class MonthRandom final {
public:
    // The seed is the starting state, so equal seeds give equal sequences.
    explicit MonthRandom(std::uint64_t seed) : m_state(seed) {}
    double next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The top 53 bits divided by 2^53 give a double in [0, 1).
        return static_cast<double>(z >> 11) / static_cast<double>(1ull << 53);
    }

private:
    std::uint64_t m_state;
};

// A month's price movement: most prices move a little, some more, a few fall, a rare one jumps.
double priceFactor(MonthRandom& random) {
    // Two draws per call whatever the branch, so every priced row advances the generator by the
    // same amount.
    const double kind = random.next();
    const double amount = random.next();
    // By kind: 35% stay; 45% move between -1% and +2.5%; 13% rise 4% to 15%; 6% fall 5% to 25%;
    // the last 1% rise 40% to 150%.
    if (kind < 0.35)
        return 1.0;
    if (kind < 0.80)
        return 1.0 + (-0.01 + 0.035 * amount);
    if (kind < 0.93)
        return 1.0 + (0.04 + 0.11 * amount);
    if (kind < 0.99)
        return 1.0 - (0.05 + 0.20 * amount);
    return 1.0 + (0.40 + 1.10 * amount);
}

// One month's changes on the open database; the caller builds one per edition and applies them in
// edition order.
class EditionStep final {
public:
    // Seeded by the edition number, so a given step draws the same numbers on every run.
    EditionStep(SqliteFile& db, const std::filesystem::path& cd, int edition)
        : m_db(db), m_arvore(cd / "arvore"), m_edition(edition), m_random(20240515u + static_cast<unsigned>(edition)) {}

    // Prices move before the other changes, so rows added or priced in this step carry their
    // values unmoved.
    void apply() {
        movePrices("tabela_precos");
        movePrices("tabela_materiais");
        changeServices();
        changeMaterials();
        changeDocuments();
    }

private:
    void movePrices(const std::string& table) {
        // Only numeric prices are read, so NULLs and text prices such as 'sob consulta' stay as
        // they are and draw no numbers; ORDER BY rowid fixes which row gets which draw.
        Statement rows = m_db.prepare("SELECT rowid, preco FROM " + table +
                                      " WHERE typeof(preco) IN ('real', 'integer') ORDER BY rowid");
        Statement update = m_db.prepare("UPDATE " + table + " SET preco = ? WHERE rowid = ?");
        std::vector<std::pair<std::int64_t, double>> changed;
        while (rows.step()) {
            const double factor = priceFactor(m_random);
            // Rounded to cents and kept at least 0.01: 12.34 with factor 1.02 gives 12.5868,
            // 1258.68 cents, rounded to 12.59.
            if (factor != 1.0)
                changed.emplace_back(rows.integer(0), std::max(0.01, std::round(rows.real(1) * factor * 100) / 100));
        }
        // Updates wait until the scan is done, so the reading statement never runs over rows being
        // written.
        for (const auto& [rowid, price] : changed)
            update.bind(1, price).bind(2, rowid).run();
    }

    // The subgroup prefixes this edition's service changes fall in (each has price rows at every scale).
    std::string prefix(std::size_t turn) const {
        static constexpr std::array<std::string_view, 8> kPrefixes = {"0101", "0202", "0303", "0401",
                                                                      "0502", "0603", "0701", "0802"};
        // Each edition starts three places further along: edition 2 gives turn 0 index 6 ("0603")
        // and turn 4 index 2 ("0303").
        return std::string(kPrefixes[(static_cast<std::size_t>(m_edition) * 3 + turn) % kPrefixes.size()]);
    }

    // The last service code of a prefix (not its heading row), or empty.
    std::string lastCode(const std::string& table, const std::string& prefix, bool materials) {
        // max over the text codes picks the last code under the prefix; the NOT LIKE skips heading
        // rows, whose codes end in "00" for services and "000" for materials.
        Statement last =
            m_db.prepare("SELECT max(codigo) FROM " + table + " WHERE codigo LIKE ? AND codigo NOT LIKE ?");
        last.bind(1, std::string_view(prefix + "%")).bind(2, std::string_view(materials ? "%000" : "%00"));
        // Empty when no row matches.
        return last.step() && !last.isNull(0) ? last.text(0) : std::string();
    }

    // Binds the values as parameters 1, 2, and so on in order, then runs the statement once.
    void run(const std::string& sql, std::initializer_list<std::string_view> values) {
        Statement statement = m_db.prepare(sql);
        int index = 0;
        for (std::string_view value : values)
            statement.bind(++index, value);
        statement.run();
    }

    void changeServices() {
        // Two of each: added after the last service of a subgroup, removed, renamed, a new unit.
        for (std::size_t turn : {0u, 4u}) {
            const std::string last = lastCode("tabela_precos", prefix(turn), false);
            // Skipped when the prefix has no service or when its last two digits are 98 or above.
            if (last.empty() || last.substr(4) >= "98")
                continue;
            // The new code is the last one plus one: "010105" becomes "010106".
            const std::string code = last.substr(0, 4) + twoDigits(std::stoul(last.substr(4)) + 1);
            const std::string edition = std::to_string(m_edition);
            // The copy takes the source row's text with a suffix naming the edition, its unit, and
            // 1.25 times its price rounded to cents.
            Statement add = m_db.prepare("INSERT INTO tabela_precos (codigo, servicos, unidade, preco) "
                                         "SELECT ?, servicos || ', com acabamento reforçado (edição ' || ? || ')', "
                                         "unidade, round(preco * 1.25, 2) FROM tabela_precos WHERE codigo = ?");
            add.bind(1, std::string_view(code)).bind(2, std::string_view(edition)).bind(3, std::string_view(last));
            add.run();
        }
        // Turns 1 and 5 delete the last service of their prefix.
        for (std::size_t turn : {1u, 5u})
            run("DELETE FROM tabela_precos WHERE codigo = ?", {lastCode("tabela_precos", prefix(turn), false)});
        run("UPDATE tabela_precos SET servicos = servicos || ', inclusive transporte interno' WHERE codigo = ?",
            {prefix(2) + "01"});
        // The second service of prefix(6) gets each ", " in its text replaced by a dash.
        run("UPDATE tabela_precos SET servicos = replace(servicos, ', ', ' – ') WHERE codigo = ?", {prefix(6) + "02"});
        // Turns 3 and 7 change the second service's unit: m² and m trade places, un becomes cj,
        // any other unit becomes vb.
        for (std::size_t turn : {3u, 7u})
            run("UPDATE tabela_precos SET unidade = CASE unidade WHEN 'm²' THEN 'm' WHEN 'm' THEN 'm²' WHEN 'un' "
                "THEN 'cj' ELSE 'vb' END WHERE codigo = ?",
                {prefix(turn) + "02"});
        // The service waiting for its price gets one, and another waits for its new price (the sample
        // keeps a service without price).
        run("UPDATE tabela_precos SET preco = 87.5 WHERE rowid = (SELECT min(rowid) FROM tabela_precos "
            "WHERE preco IS NULL AND codigo NOT LIKE '____00')",
            {});
        // Runs after the fill above, so the service cleared here waits for the next step's fill.
        run("UPDATE tabela_precos SET preco = NULL WHERE codigo = ?", {prefix(5) + "01"});
    }

    // A materials code of this edition: level 1 moved by shift, then the rest as given.
    std::string material(int shift, std::string_view rest) const {
        // Level 1 cycles through M01 to M09: edition 2 with shift 0 gives "M03", so rest "0101"
        // yields "M030101".
        return "M0" + std::to_string(1 + (m_edition + shift) % 9) + std::string(rest);
    }

    void changeMaterials() {
        for (int shift : {0, 3}) {
            const std::string last = lastCode("tabela_materiais", material(shift, "0101"), true);
            // The item is the three digits after the seven-character prefix; items of 998 and
            // above are skipped.
            if (last.empty() || last.substr(7) >= "998")
                continue;
            const unsigned item = static_cast<unsigned>(std::stoul(last.substr(7))) + 1;
            // Rebuilds the item as three digits, hundreds then the last two: item 42 gives "042",
            // item 105 gives "105".
            const std::string code = last.substr(0, 7) + std::string(1, char('0' + item / 100)) + twoDigits(item);
            Statement add = m_db.prepare("INSERT INTO tabela_materiais (codigo, material, unidade, preco) "
                                         "SELECT ?, material || ' – nova referência', unidade, round(preco * 1.1, 2) "
                                         "FROM tabela_materiais WHERE codigo = ?");
            add.bind(1, std::string_view(code)).bind(2, std::string_view(last)).run();
        }
        // Shifts 4 and 7 delete the last item under "0201" of their level-1 code.
        for (int shift : {4, 7})
            run("DELETE FROM tabela_materiais WHERE codigo = ?",
                {lastCode("tabela_materiais", material(shift, "0201"), true)});
        for (int shift : {2, 5})
            run("UPDATE tabela_materiais SET material = replace(material, ', ', ' – ') WHERE codigo = ?",
                {material(shift, "0102001")});
        // Toggles the unit: un becomes cx, any other unit becomes un.
        run("UPDATE tabela_materiais SET unidade = CASE unidade WHEN 'un' THEN 'cx' ELSE 'un' END WHERE codigo = ?",
            {material(6, "0103002")});
        // A price to be agreed on: text in the price column.
        run("UPDATE tabela_materiais SET preco = 'sob consulta' WHERE codigo = ?", {material(1, "0104001")});
    }

    void changeDocuments() {
        // Rewritten: the technical text (ET) of the first subgroup gets the month's revision note. Its file
        // is replaced, not written over, since copies of the sample share it by hard links.
        const std::filesystem::path revised = m_arvore / "01" / "010100" / "et010101.pdf";
        std::filesystem::remove(revised);
        writePdf(revised, "Especificação Técnica – revisão " + std::to_string(m_edition),
                 {{"Revisão da edição " + std::to_string(m_edition) + " (preços de " + referenceMonth(m_edition) +
                   "): o traço da argamassa de assentamento passa a 1:2:8 (cimento, cal e areia) e a cura úmida "
                   "a sete dias, conforme a NBR 7200."}});
        // Added: a drawing of this edition in the first subgroup; removed: the last document of another.
        const std::string code = "DP0101" + twoDigits(static_cast<std::size_t>(10 + m_edition));
        // Code and file name carry 10 plus the edition: edition 2 gives "DP010112" and
        // "dp010112.pdf".
        const std::string nome = "dp0101" + twoDigits(static_cast<std::size_t>(10 + m_edition)) + ".pdf";
        // The new row takes the next ID after the largest and hangs under subdirectory 010100;
        // with no such subdirectory row the SELECT yields nothing and no row is inserted.
        Statement add = m_db.prepare(
            "INSERT INTO arquivos (ID, ID_SUB, codigo, descricao, nome, caminho, tipo) "
            "SELECT (SELECT max(ID) + 1 FROM arquivos), ID, ?, ?, ?, '01/010100/', 'DP' FROM subdiretorios "
            "WHERE codigo = '010100'");
        const std::string title = "Desenho Padrão – detalhe de edição " + std::to_string(m_edition);
        add.bind(1, std::string_view(code)).bind(2, std::string_view(title)).bind(3, std::string_view(nome)).run();
        writePdf(m_arvore / "01" / "010100" / nome, title,
                 {{"Detalhe publicado na edição " + std::to_string(m_edition) + " do catálogo."}});
        // The removal target moves with the edition, 2 plus edition mod 8: edition 2 looks under
        // "0401" and edition 8 under "0201".
        const std::string gonePrefix = "0" + std::to_string(2 + m_edition % 8) + "01";
        // The pattern skips two characters, the document type, before the subgroup prefix, and
        // only the highest ID not of type ET is taken.
        Statement gone = m_db.prepare("SELECT ID, caminho || nome FROM arquivos WHERE codigo LIKE ? AND tipo <> 'ET' "
                                      "ORDER BY ID DESC LIMIT 1");
        gone.bind(1, std::string_view("__" + gonePrefix + "%"));
        if (gone.step()) {
            const std::int64_t id = gone.integer(0);
            // The file goes before its row; with no match nothing is touched.
            std::filesystem::remove(m_arvore / gone.text(1));
            m_db.prepare("DELETE FROM arquivos WHERE ID = ?").bind(1, id).run();
        }
    }

    // Writes in binary, truncating any file present; closing before the check makes a failed flush
    // count as an error too.
    static void writePdf(const std::filesystem::path& file, std::string_view title,
                         const std::vector<std::vector<std::string>>& body) {
        const std::string pdf = pdfwriter::makePdf(title, kTitle, body);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
        out.close();
        if (!out)
            throw CatalogueError("não foi possível escrever " + file.string());
    }

    SqliteFile& m_db;
    std::filesystem::path m_arvore;
    int m_edition;
    MonthRandom m_random;
};

} // namespace

void makeSampleEdition(const std::filesystem::path& cd, int edition) {
    // Only editions 1 to kMaxSampleEdition are accepted.
    if (edition < 1 || edition > kMaxSampleEdition)
        throw CatalogueError("a edição deve ser um número inteiro de 1 a " + std::to_string(kMaxSampleEdition));
    SqliteFile db(cd / "dbqelmcd.swd", SqliteFile::Mode::ReadWrite);
    // Steps and identity share one transaction, so the database is committed only after all of
    // them succeed.
    Transaction transaction(db);
    // Edition 1 runs no step and only receives its identity.
    for (int step = 2; step <= edition; ++step)
        EditionStep(db, cd, step).apply();
    edition::Identity identity;
    identity.titulo = std::string(kTitle);
    identity.numero = edition;
    identity.referencia = referenceMonth(edition);
    // Publication is the fifth day of the month after the reference month: edition 1 gives
    // "2026-05-05".
    identity.publicacao = referenceMonth(edition, 1) + "-05";
    edition::writeIdentity(db.connection(), identity);
    transaction.commit();
}

} // namespace qelm::qelmcat
