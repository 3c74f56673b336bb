// The sample content read from its CSV files: structure, defaults, and rows that do not fit.
#include <qelmcat/error.h>
#include <qelmcat/samplecontent.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qelm::qelmcat {
namespace {

using SampleFiles = std::map<std::string, std::string, std::less<>>;

// A small but complete sample: every file with a row or two. The columns keep the files'
// usual order except in grupos.csv and subgrupos.csv, whose headers show that neither the
// order nor the case of the names matters.
SampleFiles smallSample() {
    // The rows are chosen so that each rule the reader keeps has a case that passes. Subgroup
    // codes 010100, 010200 and 020100 start with their group's code, then give their place in the
    // group, then 00. One document has no code but a file name, and the other has a code but no
    // file name. One kind leaves its unit empty and one variant leaves its factor empty, so the
    // defaults show. textos.csv has one paragraph for each use, and the geral one has no key.
    return {
        {"variantes.csv", "conjunto,variante\nalt,\"altura até 3,00 m\"\nalt,\"altura acima de 3,00 m\"\n"},
        {"secoes.csv", "codigo,descricao\nMO,Manual de Orientação\n"},
        {"secoes_subgrupos.csv", "codigo,descricao\nMO0100,Apresentação\nMO0200,Modelos\n"},
        {"secoes_documentos.csv", "subgrupo,codigo,tipo,descricao,nome\n"
                                  "MO0100,,MO,Apresentação do catálogo,apresentacao.pdf\n"
                                  "MO0200,MOMO0201,MO,Modelo de memorial,\n"},
        {"grupos.csv", "CODIGO,Descricao\n01,Serviços Preliminares\n02,Movimento de Terra\n"},
        {"subgrupos.csv", "precos,materiais,codigo,descricao\nlista,0,010100,Canteiro\ntitulo,1,010200,Placas\n"
                          "nenhuma,0,020100,Escavações\n"},
        {"servicos.csv", "subgrupo,servico,unidade,variantes\n010100,Tapume,m²,alt\n010100,Ligação de água,un,\n"},
        {"materiais_grupos.csv", "codigo,material\nM01,Aglomerantes\n"},
        {"materiais_familias.csv", "codigo,material,preco_base\nM0101,Cimentos,38.5\n"},
        {"materiais_tipos.csv", "codigo,material,unidade\nM010101,Cimento CP II,\nM010102,Cimento a granel,t\n"},
        {"materiais_variantes.csv", "familia,variante,unidade,fator\nM0101,saco 50 kg,saco,\nM0101,a granel,t,19\n"},
        {"textos.csv", "uso,chave,texto\n"
                       "abertura,ET,Especificação de {assunto}.\n"
                       "grupo,01,\"Tapume de chapa, altura 2,20 m.\"\n"
                       "geral,,Limpeza diária.\n"
                       "fecho,ET,Recebimento.\n"
                       "documento,ET010101,Texto só deste documento.\n"},
    };
}

// Gives readSampleContent a lookup by file name over the map. The view it returns points into the
// map's string, and the map stays alive for the whole call.
SampleContent read(const SampleFiles& files) {
    // at throws std::out_of_range for a name the map lacks. That is not a CatalogueError, so the
    // failure loop below would not catch it and the test would end on that exception.
    return readSampleContent([&](std::string_view name) -> std::string_view { return files.at(std::string(name)); });
}

TEST(QelmcatSampleContent, ReadsTheGeneralGroupsWithTheirSubgroupsAndServices) {
    SampleContent content = read(smallSample());

    // Subgroups go under the group whose code they start with: 010100 and 010200 go to 01, and
    // 020100 goes to 02, as the counts of 2 and 1 show.
    ASSERT_EQ(content.generalGroups.size(), 2u);
    const GroupData& first = content.generalGroups[0];
    EXPECT_EQ(first.code, "01");
    EXPECT_EQ(first.name, "Serviços Preliminares");
    ASSERT_EQ(first.subgroups.size(), 2u);
    EXPECT_EQ(first.subgroups[0].name, "Canteiro");
    // The precos column maps lista to Listed, titulo to HeadingOnly and nenhuma to None, and
    // materiais 0 and 1 become false and true. These columns come first in subgrupos.csv, so they
    // are found by name.
    EXPECT_EQ(first.subgroups[0].priceRows, PriceRows::Listed);
    EXPECT_FALSE(first.subgroups[0].materiais);
    EXPECT_EQ(first.subgroups[1].priceRows, PriceRows::HeadingOnly);
    EXPECT_TRUE(first.subgroups[1].materiais);
    ASSERT_EQ(content.generalGroups[1].subgroups.size(), 1u);
    EXPECT_EQ(content.generalGroups[1].subgroups[0].priceRows, PriceRows::None);

    // Services attach by their subgrupo column. Both rows of servicos.csv name 010100, which is
    // why 010200 is left with none below.
    const std::vector<ServiceStem>& services = first.subgroups[0].services;
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(services[0].text, "Tapume");
    EXPECT_EQ(services[0].unit, "m²");
    // The set name alt is looked up in variantes.csv, and its variants come back in file order.
    // The quotes in that file keep the comma of 3,00 inside one cell.
    EXPECT_EQ(content.variants(services[0].variants),
              (std::vector<std::string>{"altura até 3,00 m", "altura acima de 3,00 m"}));
    // A service without a variant set gives one row, its text alone.
    EXPECT_EQ(content.variants(services[1].variants), (std::vector<std::string>{""}));
    EXPECT_TRUE(first.subgroups[1].services.empty());
}

TEST(QelmcatSampleContent, ReadsTheDocumentsParagraphsByUse) {
    const BodyTexts bodies = read(smallSample()).bodies;
    using Lists = std::map<std::string, std::vector<std::string>, std::less<>>;
    // The uso column picks the list: abertura goes to openings, grupo to groupTexts, fecho to
    // closings and documento to documentTexts, each keyed by chave. The {assunto} placeholder is
    // kept as written.
    EXPECT_EQ(bodies.openings, (Lists{{"ET", {"Especificação de {assunto}."}}}));
    // The CSV quotes keep both commas of this paragraph in its one text cell instead of splitting
    // it into extra cells.
    EXPECT_EQ(bodies.groupTexts, (Lists{{"01", {"Tapume de chapa, altura 2,20 m."}}}));
    EXPECT_EQ(bodies.closings, (Lists{{"ET", {"Recebimento."}}}));
    EXPECT_EQ(bodies.documentTexts, (Lists{{"ET010101", {"Texto só deste documento."}}}));
    // geral paragraphs have an empty key, so they form a plain list rather than a map.
    EXPECT_EQ(bodies.general, std::vector<std::string>{"Limpeza diária."});
}

TEST(QelmcatSampleContent, ReadsTheSectionsAndTheMaterialsWithTheirDefaults) {
    SampleContent content = read(smallSample());

    ASSERT_EQ(content.sectionGroups.size(), 1u);
    const SectionGroup& section = content.sectionGroups[0];
    EXPECT_EQ(section.code, "MO");
    ASSERT_EQ(section.subgroups.size(), 2u);
    ASSERT_EQ(section.subgroups[0].documents.size(), 1u);
    // An empty code is kept as empty. This is accepted only because the row names its file; the
    // bad case for secoes_documentos.csv refuses a row with neither.
    EXPECT_EQ(section.subgroups[0].documents[0].code, "");
    EXPECT_EQ(section.subgroups[0].documents[0].nome, "apresentacao.pdf");
    ASSERT_EQ(section.subgroups[1].documents.size(), 1u);
    // The second document has a code and an empty nome, and it is still read with its title.
    EXPECT_EQ(section.subgroups[1].documents[0].code, "MOMO0201");
    EXPECT_EQ(section.subgroups[1].documents[0].title, "Modelo de memorial");

    ASSERT_EQ(content.materialGroups.size(), 1u);
    ASSERT_EQ(content.materialGroups[0].families.size(), 1u);
    // The family M0101 sits under group M01, and its kinds M010101 and M010102 sit under it by
    // code prefix. A kind is matched to the family named by its code minus the last two
    // characters, as the bad case M010201 → M0102 shows.
    const MaterialFamily& family = content.materialGroups[0].families[0];
    // The base price is read with a decimal point; "38,5" with a comma is refused by the bad cases
    // below.
    EXPECT_EQ(family.basePrice, 38.5);
    ASSERT_EQ(family.kinds.size(), 2u);
    EXPECT_EQ(family.kinds[0].unit, "");  // priced in each variant's unit
    EXPECT_EQ(family.kinds[1].unit, "t"); // its own unit in every variant
    ASSERT_EQ(family.variants.size(), 2u);
    EXPECT_EQ(family.variants[0].unit, "saco");
    EXPECT_EQ(family.variants[0].factor, 1.0); // an empty factor keeps the base price
    EXPECT_EQ(family.variants[1].factor, 19.0);
}

// One malformed file. why labels the trace, file names the sample file it replaces, text is that
// file's new content, and message is a fragment the error must contain.
struct BadSample {
    const char* why;
    const char* file;
    std::string text;
    // Matched as a substring, so a case may give the whole message with its "arquivo do exemplo"
    // prefix or only the part from the file name on.
    std::string message;
};

TEST(QelmcatSampleContent, RowsThatDoNotFitAreRefusedWithTheirFileAndLine) {
    const std::vector<BadSample> cases = {
        {"a subgroup code out of its place (the second subgroup of 01 is 010200)", "subgrupos.csv",
         "codigo,descricao,materiais,precos\n010100,Canteiro,0,lista\n010300,Placas,0,lista\n",
         "arquivo do exemplo subgrupos.csv: linha 3: o código \"010300\" onde o seu lugar dá \"010200\""},
        {"a subgroup of a group that does not exist", "subgrupos.csv",
         "codigo,descricao,materiais,precos\n090100,Canteiro,0,lista\n",
         "subgrupos.csv: linha 2: o código \"090100\" não começa com o código de uma linha"},
        {"the general groups start at 01", "grupos.csv", "codigo,descricao\n02,Movimento de Terra\n",
         "grupos.csv: linha 2: o código \"02\" onde o seu lugar dá \"01\""},
        {"a service of no subgroup", "servicos.csv", "subgrupo,servico,unidade,variantes\n019900,Tapume,m²,\n",
         "servicos.csv: linha 2: nenhuma linha de código \"019900\""},
        {"a variant set that is not in variantes.csv", "servicos.csv",
         "subgrupo,servico,unidade,variantes\n010100,Tapume,m²,largura\n",
         "servicos.csv: linha 2: nenhum conjunto de variantes \"largura\""},
        {"a price list kind the builder does not know", "subgrupos.csv",
         "codigo,descricao,materiais,precos\n010100,Canteiro,0,tabela\n",
         "subgrupos.csv: linha 2: precos é lista, titulo ou nenhuma"},
        {"the materials flag is 0 or 1, not the automation -1", "subgrupos.csv",
         "codigo,descricao,materiais,precos\n010100,Canteiro,-1,lista\n", "subgrupos.csv: linha 2: materiais é 0 ou 1"},
        {"a decimal comma in a base price", "materiais_familias.csv",
         "codigo,material,preco_base\nM0101,Cimentos,\"38,5\"\n",
         "materiais_familias.csv: linha 2: \"38,5\" não é um número"},
        {"a kind below a family that does not exist", "materiais_tipos.csv", "codigo,material,unidade\nM010201,Cal,\n",
         "materiais_tipos.csv: linha 2: nenhuma linha de código \"M0102\""},
        {"a variant of no family", "materiais_variantes.csv", "familia,variante,unidade,fator\nM0109,saco,saco,\n",
         "materiais_variantes.csv: linha 2: nenhuma linha de código"},
        {"a document without code nor file name", "secoes_documentos.csv",
         "subgrupo,codigo,tipo,descricao,nome\nMO0100,,MO,Apresentação,\n",
         "secoes_documentos.csv: linha 2: um documento sem código precisa do nome do arquivo"},
        {"a row with a cell too many, as the import refuses it", "grupos.csv",
         "codigo,descricao\n01,Serviços,Preliminares\n", "grupos.csv: linha 2: 3 células, e o cabeçalho tem 2"},
        {"a column missing", "servicos.csv", "subgrupo,servico,unidade\n010100,Tapume,m²\n",
         "servicos.csv: linha 1: falta a coluna \"variantes\""},
        {"a column the reader does not know", "secoes.csv", "codigo,descricao,cor\nMO,Manual,azul\n",
         "secoes.csv: linha 1: 3 colunas onde se esperam 2"},
        {"an empty file", "materiais_grupos.csv", "", "materiais_grupos.csv: linha 1: falta a linha de cabeçalho"},
        {"a paragraph the documents' code page cannot show", "textos.csv",
         "uso,chave,texto\ngeral,,Resistência maior ou igual a 25 MPa.\ngeral,,fck ≥ 25 MPa\n",
         "textos.csv: linha 3: um caractere que o Windows-1252 (a codificação dos documentos) não tem"},
        {"a use the builder does not know", "textos.csv", "uso,chave,texto\ngeral,,Limpeza.\nrodape,ET,Fim.\n",
         "textos.csv: linha 3: uso é abertura, fecho, grupo, geral ou documento"},
        {"a group text without its group", "textos.csv", "uso,chave,texto\ngeral,,Limpeza.\ngrupo,,Texto.\n",
         "textos.csv: linha 3: o uso grupo precisa da sua chave"},
        {"no general text to fall back on", "textos.csv", "uso,chave,texto\ngrupo,01,Texto.\n",
         "textos.csv: nenhum parágrafo de uso geral"},
    };
    // Each case starts from the full small sample and changes one file. Every other file stays
    // valid, so the error must come from the replaced one.
    for (const BadSample& c : cases) {
        SCOPED_TRACE(c.why);
        SampleFiles files = smallSample();
        // Every file named in the cases already exists in the sample, so [] replaces its content
        // rather than adding a new file.
        files[c.file] = c.text;
        try {
            read(files);
            // Reached only if read returns normally. An exception other than CatalogueError is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "read without an error";
        } catch (const CatalogueError& error) {
            // On a mismatch the full error text is printed, so the expected fragment can be
            // compared with it.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// These counts follow the built-in CSV files. Adding or removing a section, general group,
// materials group or subgroup there needs the matching number changed here.
TEST(QelmcatSampleContent, TheBuiltInFilesHoldTheWholeSample) {
    const SampleContent& content = sampleContent();
    EXPECT_EQ(content.sectionGroups.size(), 4u);
    EXPECT_EQ(content.generalGroups.size(), 12u);
    EXPECT_EQ(content.materialGroups.size(), 10u);
    std::size_t subgroups = 0;
    // The 100 subgroups are summed over all 12 general groups, not counted in one group.
    for (const GroupData& group : content.generalGroups)
        subgroups += group.subgroups.size();
    EXPECT_EQ(subgroups, 100u);
}

} // namespace
} // namespace qelm::qelmcat
