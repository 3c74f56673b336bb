/*
 * Holds two sample tables as function-local statics: variant sets by key, and the general groups
 * with their subgroups and services. Each table is built on its function's first call and returned
 * by const reference, so every caller shares one copy for the life of the program. A service names
 * a variant set by key; serviceVariants turns the key into its texts, the empty key giving a
 * single empty variant.
 */
#include <qelmcat/samplecontent.h>

#include <map>

namespace qelm::qelmcat {

// Maps a variant-set key to its texts, listed in the order shown.
const std::vector<std::string_view>& serviceVariants(std::string_view set) {
    // Keys and texts are views of string literals, which live for the whole program, so the
    // returned vectors hold no dangling views; the empty key gives one empty variant, so a service
    // with no set still has exactly one entry.
    static const std::map<std::string_view, std::vector<std::string_view>> kSets = {
        {"", {""}},
        {"alt", {"altura até 3,00 m", "altura de 3,01 a 6,00 m", "altura acima de 6,00 m"}},
        {"exec", {"execução manual", "execução mecanizada"}},
        {"dmt", {"DMT até 1 km", "DMT de 1 a 5 km", "DMT de 5 a 10 km", "DMT acima de 10 km"}},
        {"prof", {"profundidade até 1,50 m", "profundidade de 1,51 a 3,00 m", "profundidade de 3,01 a 4,50 m"}},
        {"cat", {"solo de 1ª categoria", "solo de 2ª categoria", "rocha branda"}},
        {"fck", {"fck = 20 MPa", "fck = 25 MPa", "fck = 30 MPa", "fck = 35 MPa"}},
        {"aco", {"CA-60, Ø 5,0 mm", "CA-50, Ø 6,3 mm", "CA-50, Ø 8,0 mm", "CA-50, Ø 10,0 mm", "CA-50, Ø 12,5 mm",
                 "CA-50, Ø 16,0 mm"}},
        {"esp", {"espessura 9 cm", "espessura 14 cm", "espessura 19 cm"}},
        {"arg", {"traço 1:3", "traço 1:4", "traço 1:2:8"}},
        {"revesp", {"espessura 1,5 cm", "espessura 2,0 cm", "espessura 2,5 cm"}},
        {"diam", {"Ø 20 mm", "Ø 25 mm", "Ø 32 mm", "Ø 40 mm", "Ø 50 mm"}},
        {"esgoto", {"DN 40 mm", "DN 50 mm", "DN 75 mm", "DN 100 mm", "DN 150 mm"}},
        {"porta", {"0,60 x 2,10 m", "0,70 x 2,10 m", "0,80 x 2,10 m", "0,90 x 2,10 m"}},
        {"janela", {"1,00 x 1,00 m", "1,20 x 1,20 m", "1,50 x 1,20 m", "2,00 x 1,20 m"}},
        {"vidro", {"e = 4 mm", "e = 6 mm", "e = 8 mm", "e = 10 mm"}},
        {"demaos", {"uma demão", "duas demãos", "três demãos"}},
        {"cor", {"cor branca", "cores claras", "cores escuras"}},
        {"placa", {"peças de 30 x 30 cm", "peças de 45 x 45 cm", "peças de 60 x 60 cm"}},
        {"telha", {"inclinação até 15%", "inclinação de 15% a 30%", "inclinação acima de 30%"}},
        {"madeira", {"em peroba", "em cedro", "em pinus autoclavado"}},
        {"area", {"área até 50 m²", "área de 50 a 200 m²", "área acima de 200 m²"}},
        {"estaca", {"Ø 25 cm", "Ø 30 cm", "Ø 40 cm", "Ø 50 cm"}},
        {"manta", {"espessura 3 mm", "espessura 4 mm"}},
        {"tronco", {"tronco até 15 cm de diâmetro", "tronco de 15 a 30 cm", "tronco acima de 30 cm"}},
        {"laje", {"sobrecarga 100 kgf/m²", "sobrecarga 200 kgf/m²", "sobrecarga 300 kgf/m²"}},
        {"juntas", {"largura 1 cm", "largura 2 cm", "largura 3 cm"}},
        {"perfil", {"aço ASTM A-36", "aço ASTM A-572"}},
        {"vao", {"vão até 1,50 m", "vão de 1,51 a 3,00 m"}},
        {"gesso", {"painel simples", "painel duplo", "painel resistente à umidade"}},
        {"telhaesp", {"espessura 6 mm", "espessura 8 mm"}},
        {"chapa", {"corte 33 cm", "corte 50 cm", "corte 66 cm", "corte 100 cm"}},
        {"domo", {"60 x 60 cm", "80 x 80 cm", "100 x 100 cm"}},
        {"isol", {"espessura 2,5 cm", "espessura 5 cm", "espessura 7,5 cm"}},
        {"fech", {"tipo externa", "tipo interna", "tipo banheiro"}},
        // Inch marks put quotes into the data, which CSV and HTML must carry through.
        {"dobr", {"3 x 2 1/2\"", "3 1/2 x 3\""}},
        {"larg", {"largura 15 cm", "largura 20 cm", "largura 30 cm"}},
        {"pedra", {"acabamento polido", "acabamento flameado", "acabamento levigado"}},
        {"rodape", {"altura 7 cm", "altura 10 cm", "altura 15 cm"}},
        {"pisoesp", {"espessura 6 cm", "espessura 8 cm", "espessura 10 cm"}},
        {"vin", {"espessura 2 mm", "espessura 3 mm"}},
        {"paver", {"espessura 6 cm", "espessura 8 cm"}},
        {"tatil", {"em concreto", "em borracha", "em PVC"}},
        {"metal", {"acabamento cromado", "em plástico"}},
        {"caixa", {"500 L", "1.000 L", "2.000 L"}},
        {"fossa", {"para 5 pessoas", "para 10 pessoas", "para 20 pessoas"}},
    };
    // at, not operator[], so an unknown key throws std::out_of_range instead of adding an empty
    // set to a const map.
    return kSets.at(set);
}

// Returns the twelve general groups, "01" to "12", built once on the first call.
const std::vector<GroupData>& generalGroups() {
    // Each group is {code, name, subgroups}; each subgroup is {name, materials flag, services,
    // optional PriceRows}; each service is {description, unit, variant-set key}. Only "Placas de
    // Obra" (HeadingOnly) and "Rebaixamento do Lençol Freático" (None) have no services and give
    // PriceRows explicitly; the rest leave it to the member's default. Units such as "m³xkm" go
    // with the "dmt" distance set.
    static const std::vector<GroupData> kGroups = {
        {"01", "Serviços Preliminares", {
            {"Instalação do Canteiro de Obras", false, {
                {"Barracão de obra em chapas de madeira compensada", "m²", "area"},
                {"Sanitário e vestiário provisórios", "m²", "area"},
                {"Tapume de chapa de madeira compensada", "m²", "alt"},
                {"Ligação provisória de água e esgoto", "un", ""},
                {"Ligação provisória de energia elétrica", "un", ""}}},
            {"Placas de Obra", false, {}, PriceRows::HeadingOnly},
            {"Locação da Obra", false, {
                {"Locação de obra com gabarito de madeira", "m²", "area"},
                {"Locação de redes e tubulações", "m", "exec"},
                {"Levantamento planialtimétrico", "m²", "area"},
                {"Marcação de eixos com teodolito", "m²", "area"}}},
            {"Demolições", true, {
                {"Demolição de alvenaria de tijolos", "m³", "exec"},
                {"Demolição de concreto armado", "m³", "exec"},
                {"Demolição de revestimento cerâmico", "m²", "exec"},
                {"Demolição de piso cimentado", "m²", "exec"},
                {"Demolição de forro", "m²", "alt"}}},
            {"Remoções", false, {
                {"Remoção de esquadrias de madeira", "un", "porta"},
                {"Remoção de telhas cerâmicas", "m²", "telha"},
                {"Remoção de aparelhos sanitários", "un", ""},
                {"Remoção de forro de madeira", "m²", "alt"}}},
            {"Limpeza do Terreno", false, {
                {"Capina e limpeza manual do terreno", "m²", "area"},
                {"Roçada mecanizada", "m²", "area"},
                {"Corte e destocamento de árvores", "un", "tronco"}}},
            {"Sondagens e Ensaios", false, {
                {"Sondagem a percussão (SPT)", "m", "prof"},
                {"Ensaio de compactação do solo", "un", ""},
                {"Ensaio de resistência à compressão do concreto", "un", "fck"},
                {"Sondagem rotativa em rocha", "m", "prof"}}},
            {"Andaimes e Proteções", true, {
                {"Andaime tubular metálico", "m²", "alt"},
                {"Bandeja de proteção periférica", "m", "alt"},
                {"Tela de proteção de fachada", "m²", "alt"}}},
            {"Transporte de Entulho", false, {
                {"Carga manual de entulho em caminhão", "m³", ""},
                {"Transporte de entulho em caminhão basculante", "m³xkm", "dmt"},
                {"Caçamba estacionária de 5 m³", "un", "dmt"}}},
        }},
        {"02", "Movimento de Terra", {
            {"Escavações Manuais", false, {
                {"Escavação manual de valas", "m³", "prof"},
                {"Escavação manual em campo aberto", "m³", "cat"},
                {"Escavação manual de poços", "m³", "prof"}}},
            {"Escavações Mecanizadas", false, {
                {"Escavação mecanizada de valas", "m³", "prof"},
                {"Escavação mecanizada em campo aberto", "m³", "cat"},
                {"Escavação mecanizada com retroescavadeira", "m³", "cat"}}},
            {"Aterros", true, {
                {"Aterro apiloado em camadas de 20 cm", "m³", "exec"},
                {"Aterro com material de empréstimo", "m³", "dmt"},
                {"Aterro com areia", "m³", "exec"},
                {"Aterro com solo-cimento", "m³", "exec"}}},
            {"Reaterro e Compactação", false, {
                {"Reaterro de valas compactado", "m³", "exec"},
                {"Compactação de aterro a 95% do Proctor normal", "m³", "exec"},
                {"Compactação de fundo de vala", "m²", "exec"},
                {"Apiloamento de fundo de vala", "m²", "exec"},
                {"Reaterro com areia", "m³", "prof"}}},
            {"Carga e Transporte de Terra", false, {
                {"Carga mecanizada de terra", "m³", "cat"},
                {"Transporte de terra em caminhão basculante", "m³xkm", "dmt"},
                {"Espalhamento de material em bota-fora", "m³", "exec"}}},
            {"Escoramento de Valas", false, {
                {"Escoramento contínuo de valas com madeira", "m²", "prof"},
                {"Escoramento descontínuo de valas", "m²", "prof"},
                {"Escoramento metálico de valas", "m²", "prof"}}},
            {"Rebaixamento do Lençol Freático", true, {}, PriceRows::None},
            {"Regularização do Terreno", false, {
                {"Regularização e compactação manual de superfície", "m²", "area"},
                {"Regularização mecanizada de superfície", "m²", "area"},
                {"Espalhamento de material", "m³", "exec"},
                {"Regularização de taludes", "m²", "alt"}}},
        }},
        {"03", "Fundações", {
            {"Estacas Pré-moldadas de Concreto", false, {
                {"Estaca pré-moldada de concreto cravada", "m", "estaca"},
                {"Emenda de estaca pré-moldada", "un", "estaca"},
                {"Corte de estaca pré-moldada", "un", "estaca"}}},
            {"Estacas Escavadas", true, {
                {"Estaca escavada mecanicamente", "m", "estaca"},
                {"Estaca tipo broca manual", "m", "estaca"},
                {"Estaca tipo Strauss", "m", "estaca"}}},
            {"Estacas Hélice Contínua", false, {
                {"Estaca hélice contínua monitorada", "m", "estaca"},
                {"Mobilização e desmobilização de equipamento", "un", ""},
                {"Limpeza e remoção de solo escavado", "m³", "dmt"}}},
            {"Sapatas", true, {
                {"Concreto para sapatas", "m³", "fck"},
                {"Forma de madeira para sapatas", "m²", "madeira"},
                {"Armadura para sapatas", "kg", "aco"}}},
            {"Blocos de Coroamento", false, {
                {"Concreto para blocos de coroamento", "m³", "fck"},
                {"Arrasamento de cabeça de estaca", "un", "estaca"},
                {"Armadura para blocos", "kg", "aco"}}},
            {"Vigas Baldrame", true, {
                {"Concreto para vigas baldrame", "m³", "fck"},
                {"Forma de madeira para baldrame", "m²", "madeira"},
                {"Armadura para baldrame", "kg", "aco"}}},
            {"Tubulões", false, {
                {"Escavação manual de tubulão a céu aberto", "m³", "prof"},
                {"Alargamento de base de tubulão", "m³", "prof"},
                {"Concreto para tubulão", "m³", "fck"}}},
            {"Radiers", false, {
                {"Concreto para radier", "m³", "fck"},
                {"Lona plástica sob radier", "m²", ""},
                {"Armadura de radier em tela soldada", "kg", "aco"}}},
            {"Provas de Carga", false, {
                {"Prova de carga estática em estaca", "un", "estaca"},
                {"Ensaio de integridade de estaca (PIT)", "un", "estaca"},
                {"Ensaio de carregamento dinâmico", "un", "estaca"}}},
        }},
        {"04", "Estruturas de Concreto", {
            {"Formas", true, {
                {"Forma de madeira para pilares", "m²", "madeira"},
                {"Forma de madeira para vigas", "m²", "madeira"},
                {"Forma de madeira para lajes", "m²", "madeira"},
                {"Forma metálica reutilizável", "m²", "alt"}}},
            {"Armaduras", true, {
                {"Armadura de aço dobrada e montada", "kg", "aco"},
                {"Tela soldada nervurada", "kg", "aco"}}},
            {"Concreto Usinado", true, {
                {"Concreto usinado bombeado", "m³", "fck"},
                {"Concreto usinado convencional", "m³", "fck"},
                {"Concreto usinado autoadensável", "m³", "fck"}}},
            {"Concreto Preparado na Obra", false, {
                {"Concreto preparado em betoneira", "m³", "fck"},
                {"Lançamento e adensamento manual", "m³", "fck"},
                {"Cura química do concreto", "m²", ""}}},
            {"Lajes Pré-moldadas", false, {
                {"Laje pré-moldada treliçada", "m²", "laje"},
                {"Capeamento de laje pré-moldada", "m³", "fck"},
                {"Laje alveolar protendida", "m²", "laje"}}},
            {"Escoramentos", false, {
                {"Escoramento metálico de lajes", "m²", "alt"},
                {"Escoramento de madeira", "m²", "alt"},
                {"Reescoramento de lajes", "m²", "alt"}}},
            {"Juntas de Dilatação", false, {
                {"Junta de dilatação com perfil elastomérico", "m", "juntas"},
                {"Selante de poliuretano em juntas", "m", "juntas"},
                {"Junta de dilatação com isopor", "m", "juntas"}}},
            {"Estruturas Metálicas", true, {
                {"Estrutura metálica em perfis laminados", "kg", "perfil"},
                {"Estrutura metálica em perfis dobrados", "kg", "perfil"},
                {"Pintura anticorrosiva de estrutura metálica", "m²", "demaos"},
                {"Ligação parafusada em estrutura metálica", "un", "perfil"}}},
        }},
        {"05", "Alvenarias e Vedações", {
            {"Alvenaria de Tijolos Cerâmicos", true, {
                {"Alvenaria de tijolo cerâmico furado", "m²", "esp"},
                {"Alvenaria de tijolo maciço", "m²", "esp"},
                {"Alvenaria de tijolo laminado aparente", "m²", "esp"}}},
            {"Alvenaria de Blocos de Concreto", true, {
                {"Alvenaria de blocos de concreto de vedação", "m²", "esp"},
                {"Alvenaria estrutural de blocos de concreto", "m²", "esp"},
                {"Alvenaria de blocos de concreto celular", "m²", "esp"}}},
            {"Alvenaria Estrutural Cerâmica", false, {
                {"Alvenaria estrutural de bloco cerâmico", "m²", "esp"},
                {"Graute para alvenaria estrutural", "m³", "fck"},
                {"Armadura vertical de alvenaria estrutural", "kg", "aco"}}},
            {"Vergas e Contravergas", false, {
                {"Verga de concreto armado moldada no local", "m", "vao"},
                {"Contraverga pré-moldada", "m", "vao"},
                {"Verga pré-moldada", "m", "vao"},
                {"Verga metálica em perfil U", "m", "vao"},
                {"Contraverga de concreto moldada no local", "m", "vao"}}},
            {"Encunhamento", false, {
                {"Encunhamento com tijolos maciços", "m", "esp"},
                {"Encunhamento com argamassa expansiva", "m", "esp"},
                {"Encunhamento com espuma de poliuretano", "m", "esp"}}},
            {"Divisórias", false, {
                {"Divisória de gesso acartonado", "m²", "gesso"},
                {"Divisória de granito", "m²", "pedra"},
                {"Divisória naval", "m²", "porta"}}},
            {"Elementos Vazados", false, {
                {"Elemento vazado de concreto", "m²", "placa"},
                {"Elemento vazado cerâmico", "m²", "placa"},
                {"Elemento vazado de vidro", "m²", "placa"}}},
            {"Cintas de Amarração", false, {
                {"Cinta de amarração em canaleta", "m", "esp"},
                {"Armadura de cinta de amarração", "kg", "aco"},
                {"Cinta de concreto moldada no local", "m", "esp"}}},
            {"Fixação de Alvenarias", false, {
                {"Tela de aço galvanizado para ligação", "m", "esp"},
                {"Chumbador para fixação de alvenaria", "un", "esp"},
                {"Ferro-cabelo para amarração", "un", "esp"}}},
        }},
        {"06", "Coberturas", {
            {"Estrutura de Madeira para Telhado", true, {
                {"Estrutura de madeira para telha cerâmica", "m²", "madeira"},
                {"Estrutura de madeira para telha de fibrocimento", "m²", "madeira"},
                {"Tesoura de madeira", "un", "madeira"}}},
            {"Telhas Cerâmicas", true, {
                {"Cobertura com telha cerâmica tipo colonial", "m²", "telha"},
                {"Cobertura com telha cerâmica tipo francesa", "m²", "telha"},
                {"Cobertura com telha cerâmica tipo romana", "m²", "telha"},
                {"Cumeeira com telha cerâmica", "m", ""}}},
            {"Telhas de Fibrocimento", false, {
                {"Cobertura com telha de fibrocimento ondulada", "m²", "telhaesp"},
                {"Cobertura com telha de fibrocimento estrutural", "m²", "telhaesp"},
                {"Cumeeira de fibrocimento", "m", "telhaesp"},
                {"Rufo de fibrocimento", "m", "telhaesp"},
                {"Parafuso com arruela para telha", "un", "telhaesp"}}},
            {"Telhas Metálicas", false, {
                {"Cobertura com telha de aço galvanizado", "m²", "telha"},
                {"Cobertura com telha termoacústica", "m²", "telha"},
                {"Cobertura com telha de alumínio", "m²", "telha"}}},
            {"Calhas e Rufos", false, {
                {"Calha de chapa galvanizada", "m", "chapa"},
                {"Rufo de chapa galvanizada", "m", "chapa"},
                {"Contrarrufo de chapa galvanizada", "m", "chapa"}}},
            {"Forros", true, {
                {"Forro de gesso em placas", "m²", "alt"},
                {"Forro de PVC", "m²", "alt"},
                {"Forro de madeira tipo lambri", "m²", "madeira"},
                {"Forro mineral removível", "m²", "alt"}}},
            {"Domos e Claraboias", false, {
                {"Domo de acrílico", "un", "domo"},
                {"Claraboia de policarbonato", "m²", "domo"},
                {"Exaustor eólico", "un", "domo"}}},
            {"Condutores de Águas Pluviais", false, {
                {"Condutor de PVC para águas pluviais", "m", "esgoto"},
                {"Ralo hemisférico", "un", "esgoto"},
                {"Bocal de PVC para calha", "un", "esgoto"}}},
        }},
        {"07", "Impermeabilização", {
            {"Mantas Asfálticas", true, {
                {"Impermeabilização com manta asfáltica", "m²", "manta"},
                {"Impermeabilização com manta asfáltica aluminizada", "m²", "manta"},
                {"Imprimação com primer asfáltico", "m²", "demaos"},
                {"Arremate de manta em ralos", "un", "esgoto"}}},
            {"Argamassa Impermeável", false, {
                {"Argamassa com aditivo impermeabilizante", "m²", "revesp"},
                {"Argamassa polimérica", "m²", "demaos"},
                {"Argamassa de regularização com caimento", "m²", "revesp"}}},
            {"Impermeabilização de Baldrames", false, {
                {"Pintura betuminosa em baldrames", "m²", "demaos"},
                {"Emulsão asfáltica em baldrames", "m²", "demaos"},
                {"Argamassa impermeável em baldrames", "m²", "revesp"}}},
            {"Impermeabilização de Reservatórios", true, {
                {"Cimento cristalizante", "m²", "demaos"},
                {"Membrana de poliuretano", "m²", "demaos"},
                {"Membrana epóxi atóxica", "m²", "demaos"}}},
            {"Proteção Mecânica", false, {
                {"Proteção mecânica com argamassa", "m²", "revesp"},
                {"Camada separadora com filme de polietileno", "m²", ""},
                {"Proteção mecânica armada com tela", "m²", "revesp"},
                {"Proteção mecânica com placas de concreto", "m²", "pisoesp"}}},
            {"Isolamento Térmico", false, {
                {"Isolamento com placas de poliestireno expandido", "m²", "isol"},
                {"Isolamento com manta de lã de vidro", "m²", "isol"},
                {"Isolamento com lã de rocha", "m²", "isol"}}},
            {"Tratamento de Juntas", false, {
                {"Mastique elástico em juntas", "m", "juntas"},
                {"Junta elástica com fundo de junta", "m", "juntas"},
                {"Mata-junta metálico", "m", "juntas"}}},
            {"Impermeabilização de Áreas Molhadas", false, {
                {"Membrana acrílica", "m²", "demaos"},
                {"Manta líquida", "m²", "demaos"},
                {"Impermeabilização de box com argamassa polimérica", "m²", "demaos"}}},
            {"Impermeabilização de Lajes de Cobertura", false, {
                {"Impermeabilização de laje com manta asfáltica", "m²", "manta"},
                {"Impermeabilização de laje com membrana acrílica", "m²", "demaos"},
                {"Teste de estanqueidade com lâmina d'água", "m²", "area"}}},
        }},
        {"08", "Esquadrias", {
            {"Portas de Madeira", true, {
                {"Porta de madeira semioca", "un", "porta"},
                {"Porta de madeira maciça", "un", "porta"},
                {"Batente de madeira", "un", "porta"}}},
            {"Portas Metálicas", false, {
                {"Porta de aço de abrir", "un", "porta"},
                {"Porta corta-fogo", "un", "porta"},
                {"Porta de alumínio de abrir", "un", "porta"}}},
            {"Janelas de Alumínio", true, {
                {"Janela de alumínio de correr", "un", "janela"},
                {"Janela de alumínio basculante", "un", "janela"},
                {"Janela de alumínio maxim-ar", "un", "janela"}}},
            {"Janelas de Aço", false, {
                {"Janela de aço basculante", "un", "janela"},
                {"Janela de aço de correr", "un", "janela"},
                {"Grade de proteção para janela", "un", "janela"}}},
            {"Ferragens", false, {
                {"Fechadura de embutir", "un", "fech"},
                {"Dobradiça de latão", "un", "dobr"},
                {"Dobradiça de aço", "un", "dobr"},
                {"Mola aérea para porta", "un", "fech"}}},
            {"Vidros", true, {
                {"Vidro liso transparente", "m²", "vidro"},
                {"Vidro temperado incolor", "m²", "vidro"},
                {"Vidro laminado", "m²", "vidro"}}},
            {"Portões e Gradis", false, {
                {"Portão de ferro de abrir", "m²", "alt"},
                {"Gradil metálico", "m²", "alt"},
                {"Portão de correr com trilho", "m²", "alt"}}},
            {"Soleiras e Peitoris", false, {
                {"Soleira de granito", "m", "larg"},
                {"Peitoril de granito", "m", "larg"},
                {"Peitoril de concreto pré-moldado", "m", "larg"}}},
        }},
        {"09", "Revestimentos", {
            {"Chapisco", false, {
                {"Chapisco em paredes", "m²", "arg"},
                {"Chapisco em tetos", "m²", "arg"},
                {"Chapisco rolado", "m²", "arg"}}},
            {"Emboço", false, {
                {"Emboço em paredes internas", "m²", "revesp"},
                {"Emboço em paredes externas", "m²", "revesp"},
                {"Emboço em tetos", "m²", "revesp"}}},
            {"Reboco", false, {
                {"Reboco em paredes", "m²", "revesp"},
                {"Massa única em paredes", "m²", "revesp"},
                {"Reboco em tetos", "m²", "revesp"}}},
            {"Revestimentos Cerâmicos", true, {
                {"Azulejo assentado com argamassa colante", "m²", "placa"},
                {"Revestimento cerâmico em fachadas", "m²", "placa"},
                {"Pastilha de porcelana", "m²", "alt"}}},
            {"Gesso", false, {
                {"Revestimento de gesso liso em paredes", "m²", "revesp"},
                {"Revestimento de gesso em tetos", "m²", "revesp"},
                {"Sanca de gesso", "m", "larg"}}},
            {"Revestimentos de Pedra", true, {
                {"Revestimento de granito", "m²", "pedra"},
                {"Revestimento de mármore", "m²", "pedra"},
                {"Revestimento de ardósia", "m²", "pedra"}}},
            {"Rodapés", false, {
                {"Rodapé cerâmico", "m", "rodape"},
                {"Rodapé de madeira", "m", "rodape"},
                {"Rodapé de granito", "m", "rodape"}}},
            {"Texturas", false, {
                {"Textura acrílica", "m²", "cor"},
                {"Grafiato", "m²", "cor"},
                {"Revestimento em cimento queimado", "m²", "cor"}}},
        }},
        {"10", "Pisos", {
            {"Contrapisos", false, {
                {"Contrapiso de argamassa", "m²", "revesp"},
                {"Lastro de concreto magro", "m³", "fck"},
                {"Contrapiso autonivelante", "m²", "revesp"}}},
            {"Pisos Cerâmicos", true, {
                {"Piso cerâmico esmaltado", "m²", "placa"},
                {"Porcelanato polido", "m²", "placa"},
                {"Porcelanato acetinado", "m²", "placa"}}},
            {"Pisos de Concreto", false, {
                {"Piso de concreto desempenado", "m²", "pisoesp"},
                {"Piso de concreto polido", "m²", "pisoesp"},
                {"Piso de concreto armado com tela", "m²", "pisoesp"}}},
            {"Pisos de Alta Resistência", false, {
                {"Piso de alta resistência", "m²", "pisoesp"},
                {"Junta plástica para piso", "m", "juntas"},
                {"Polimento de piso de alta resistência", "m²", "pisoesp"}}},
            {"Pisos Vinílicos", false, {
                {"Piso vinílico em placas", "m²", "vin"},
                {"Piso vinílico em manta", "m²", "vin"},
                {"Rodapé vinílico", "m", "vin"},
                {"Piso vinílico em réguas", "m²", "vin"},
                {"Piso vinílico condutivo", "m²", "vin"}}},
            {"Pisos de Madeira", true, {
                {"Taco de madeira", "m²", "madeira"},
                {"Assoalho de madeira", "m²", "madeira"},
                {"Raspagem e aplicação de verniz", "m²", "demaos"}}},
            {"Pavimentação Externa", false, {
                {"Bloco intertravado de concreto", "m²", "paver"},
                {"Meio-fio de concreto", "m", "paver"},
                {"Piso drenante de concreto", "m²", "paver"},
                {"Pavimento de paralelepípedo", "m²", "paver"},
                {"Sarjeta de concreto", "m", "paver"}}},
            {"Pisos Táteis", false, {
                {"Piso tátil de alerta", "m²", "tatil"},
                {"Piso tátil direcional", "m²", "tatil"},
                {"Faixa antiderrapante", "m", "tatil"}}},
        }},
        {"11", "Pinturas", {
            {"Preparação de Superfícies", false, {
                {"Lixamento de paredes", "m²", "alt"},
                {"Aplicação de selador acrílico", "m²", "demaos"},
                {"Emassamento com massa corrida", "m²", "demaos"}}},
            {"Pintura Látex", true, {
                {"Pintura látex PVA", "m²", "demaos"},
                {"Pintura látex acrílica", "m²", "demaos"},
                {"Pintura látex acrílica em tetos", "m²", "demaos"}}},
            {"Pintura Esmalte", false, {
                {"Pintura esmalte sintético em madeira", "m²", "demaos"},
                {"Pintura esmalte sintético em metal", "m²", "demaos"},
                {"Pintura esmalte à base d'água", "m²", "demaos"}}},
            {"Pintura Epóxi", false, {
                {"Pintura epóxi em pisos", "m²", "demaos"},
                {"Pintura epóxi em paredes", "m²", "demaos"},
                {"Pintura epóxi autonivelante", "m²", "demaos"}}},
            {"Vernizes", false, {
                {"Verniz em madeira", "m²", "demaos"},
                {"Stain impregnante", "m²", "demaos"},
                {"Verniz acrílico em concreto aparente", "m²", "demaos"}}},
            {"Pintura de Demarcação", false, {
                {"Faixa de demarcação com tinta acrílica", "m", "larg"},
                {"Pintura de vagas de estacionamento", "un", "cor"},
                {"Pintura de faixa de pedestres", "m²", "cor"}}},
            {"Caiação", false, {
                {"Caiação em paredes", "m²", "demaos"},
                {"Caiação em muros", "m²", "demaos"},
                {"Caiação em meios-fios", "m", "demaos"}}},
            {"Pintura de Fachadas", true, {
                {"Pintura acrílica em fachadas", "m²", "alt"},
                {"Hidrorrepelente em fachadas", "m²", "alt"},
                {"Lavagem de fachada com hidrojateamento", "m²", "alt"}}},
        }},
        {"12", "Instalações Hidrossanitárias", {
            {"Água Fria", true, {
                {"Tubo de PVC soldável", "m", "diam"},
                {"Registro de gaveta", "un", "diam"},
                {"Joelho 90° soldável", "un", "diam"}}},
            {"Água Quente", false, {
                {"Tubo de CPVC", "m", "diam"},
                {"Tubo de cobre", "m", "diam"},
                {"Isolamento térmico de tubulação", "m", "diam"}}},
            {"Esgoto Sanitário", true, {
                {"Tubo de PVC para esgoto", "m", "esgoto"},
                {"Caixa sifonada", "un", "esgoto"},
                {"Caixa de inspeção em alvenaria", "un", "esgoto"}}},
            {"Águas Pluviais", false, {
                {"Tubo de PVC série reforçada", "m", "esgoto"},
                {"Caixa de areia", "un", "esgoto"},
                {"Grelha de ferro fundido", "m", "larg"}}},
            {"Louças Sanitárias", true, {
                {"Bacia sanitária com caixa acoplada", "un", "cor"},
                {"Lavatório de louça", "un", "cor"},
                {"Tanque de louça", "un", "cor"},
                {"Mictório de louça", "un", "cor"}}},
            {"Metais Sanitários", false, {
                {"Torneira de pressão", "un", "metal"},
                {"Chuveiro elétrico", "un", "metal"},
                {"Válvula de descarga", "un", "metal"},
                {"Sifão para lavatório", "un", "metal"},
                {"Registro de pressão com canopla", "un", "metal"}}},
            {"Reservatórios", false, {
                {"Caixa d'água de polietileno", "un", "caixa"},
                {"Reservatório de fibra de vidro", "un", "caixa"},
                {"Torneira de boia", "un", "diam"}}},
            {"Fossas e Sumidouros", false, {
                {"Fossa séptica pré-moldada", "un", "fossa"},
                {"Sumidouro", "un", "fossa"},
                {"Filtro anaeróbio", "un", "fossa"}}},
        }},
    };
    // Returned by const reference; the vector lives until the program ends.
    return kGroups;
}

} // namespace qelm::qelmcat
