/*
 * Holds a fixed sample catalogue tree, built once and returned by reference from sectionGroups.
 * Each group carries a two-letter code, a title and titled subgroups. Each subgroup row gives a
 * document code, a kind, a title and a file name. Coded rows leave the file name empty, and the
 * two rows with no code, both in the MO group, name a PDF instead.
 */
#include <qelmcat/samplecontent.h>

namespace qelm::qelmcat {

// Sections 1, 2 and 4 of the tree show one group each (section 1 only its first subgroup);
// the "ET" group only names the general section. Their other rows still show in searches.
const std::vector<SectionGroup>& sectionGroups() {
    // The function-local static is built on the first call, with thread-safe initialisation, and
    // lives until program exit, so the returned reference never dangles. Each row code is made of
    // its kind, then the enclosing group code, then the subgroup's position, then a count among
    // rows of that kind in that subgroup: "ETTP0201" is the first ET row in the TP group's second
    // subgroup.
    static const std::vector<SectionGroup> kGroups = {
        {"MP",
         "Manual de Procedimentos",
         {
             {"Orientações para Uso do Catálogo",
              {
                  {"MPMP0101", "MP", "Como consultar o catálogo de especificações", ""},
                  {"MPMP0102", "MP", "Procedimentos para elaboração de orçamentos", ""},
                  {"CMMP0101", "CM", "Critérios gerais de medição de serviços", ""},
                  {"ETMP0101", "ET", "Especificações gerais de materiais e serviços", ""},
                  {"ETMP0102", "ET", "Normas técnicas de referência (ABNT)", ""},
                  {"DPMP0101", "DP", "Padrão de canteiro de obras", ""},
                  {"DPMP0102", "DP", "Placa de obra – modelo oficial", ""},
                  {"DPMP0103", "DP", "Tapume e portão de acesso à obra", ""},
              }},
             {"Legislação e Normas",
              {
                  {"MPMP0201", "MP", "Legislação sobre licitações e contratos de obras", ""},
              }},
         }},
        {"TP",
         "Tabelas de Preços",
         {
             {"Tabela de Preços de Serviços",
              {
                  {"TPTP0101", "TP", "Tabela de preços de serviços – edição completa", ""},
                  {"TPTP0102", "TP", "Tabela de preços de serviços de manutenção", ""},
              }},
             {"Composições de Custos Unitários",
              {
                  {"TPTP0201", "TP", "Composições de custos unitários – edificações", ""},
                  {"TPTP0202", "TP", "Composições de custos unitários – infraestrutura", ""},
                  {"ETTP0201", "ET", "Metodologia de cálculo das composições", ""},
              }},
             {"Encargos Sociais e BDI",
              {
                  {"TPTP0301", "TP", "Tabela de encargos sociais sobre a mão de obra", ""},
                  {"TPTP0302", "TP", "Cálculo do BDI – benefícios e despesas indiretas", ""},
              }},
         }},
        {"ET",
         "Especificações Técnicas",
         {
             {"Condições Gerais",
              {
                  {"ETET0101", "ET", "Condições gerais de execução de obras", ""},
                  {"ETET0102", "ET", "Recebimento de materiais e serviços", ""},
              }},
         }},
        {"MO",
         "Manual de Orientação",
         {
             {"Apresentação",
              {
                  {"", "MO", "Apresentação do catálogo", "apresentacao.pdf"},
                  {"MOMO0101", "MO", "Estrutura do catálogo e codificação", ""},
                  {"", "MO", "Novidades desta edição", "novidades.pdf"},
              }},
             {"Modelos de Documentos",
              {
                  {"MOMO0201", "MO", "Modelo de memorial descritivo", ""},
                  {"MOMO0202", "MO", "Modelo de planilha orçamentária", ""},
                  {"DPMO0201", "DP", "Modelo de carimbo de prancha", ""},
              }},
         }},
    };
    // Every call returns the same vector, so all callers share one read-only instance.
    return kGroups;
}

} // namespace qelm::qelmcat
