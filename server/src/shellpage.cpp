/*
 * Builds the server's HTML shell page: a head carrying the escaped title, a band of commands, a
 * search form, and a catalogue menu of nested details elements. Links in the menu open in an
 * iframe named "pagina". ShellPage keeps the TreeIndex, the title and the full-text choice from
 * construction. render(open) writes the whole page, opening every folder on the path from the node
 * asked for up to its root. When the tree has more than kWholeTree nodes, closed folders are left
 * empty and carry a data-ramo address; branch(index) later writes the children for such an
 * address. homePageTitle reads the title of the CD's index page for use as the shell's title.
 */
#include <server/htmltext.h>
#include <server/requesttarget.h>
#include <server/shellpage.h>

#include <text/lettercase.h>
#include <text/windows1252.h>

namespace qelm::server {

namespace {

// kHead ends inside the title element, so render must write the escaped title straight after it,
// and kBand opens by closing that element; the pieces only make a page when joined in render's
// order.
constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html lang="pt-BR">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)";

// kBand leaves div.comandos open so the chosen search form lands inside the band, and kBody closes
// it.
constexpr std::string_view kBand = R"(</title>
<link rel="stylesheet" href="/_qelm/qelmserve.css">
<script src="/_qelm/qelmserve.js" defer></script>
</head>
<body>
<a class="pular" href="#conteudo">Pular para a página</a>
<header class="faixa">
<a class="marca" href="/index.html" target="pagina" title="Página inicial"><img class="emblema" src="/imagens/emblema.png" alt=""><img class="logotipo" src="/imagens/marca.png" alt="Página inicial"></a>
<a class="titulo" href="/index.html" target="pagina" title="Página inicial"><img src="/imagens/titulo.png" alt=""></a>
</header>
<div class="comandos">
<img class="ornamento" src="/imagens/ornamento.png" alt="">
<img class="legenda" src="/imagens/legenda.png" alt="">
<button type="button" class="comando botao-menu so-com-script" data-comando="menu" aria-expanded="false" aria-controls="menu-catalogo" title="Mostrar ou esconder o menu do catálogo">Menu</button>
<button type="button" class="comando so-com-script" data-comando="voltar" title="Voltar à página anterior">Voltar</button>
<button type="button" class="comando so-com-script" data-comando="avancar" title="Avançar para a página seguinte">Avançar</button>
<a class="comando" href="/sm.html" target="pagina" data-comando="pesquisar" title="Pesquisar no catálogo">Pesquisar</a>
<button type="button" class="comando so-com-script" data-comando="imprimir" title="Imprimir a página mostrada">Imprimir</button>
)";

// The field of the search inside the documents; its results open in the page's frame.
constexpr std::string_view kFullTextForm =
    R"(<form class="busca" action="/busca" method="get" target="pagina" role="search">)"
    R"(<input class="campo-busca" type="search" name="q" placeholder="Buscar no texto dos documentos")"
    R"( aria-label="Buscar no texto dos documentos" title="Buscar no texto dos documentos">)"
    R"(<button type="submit" class="comando">Buscar</button></form>
)";

// Used when full-text search is not available: the form has no action and its field is disabled,
// so it can never send a query.
constexpr std::string_view kNoFullTextForm =
    R"(<form class="busca" role="search">)"
    R"(<input class="campo-busca" type="search" name="q" disabled placeholder="Busca no texto indisponível")"
    R"( aria-label="A busca no texto dos documentos não está disponível neste CD.")"
    R"( title="A busca no texto dos documentos não está disponível neste CD."></form>
)";

// kBody stops inside the class attribute of div.corpo, so render can append " menu-aberto" before
// kTree closes the quote.
constexpr std::string_view kBody = R"(</div>
<div class="corpo)";

// After the body's class: a folder asked for stands open on a phone's folded menu too.
constexpr std::string_view kTree = R"(">
<nav class="arvore" id="menu-catalogo" aria-label="Menu do catálogo">
<a class="inicio" href="/index.html" target="pagina"><img src="/imagens/inicio.png" alt="Página Inicial"></a>
<ul class="nos">
)";

// Closes the list and nav that kTree opened, then adds the frame that every menu link targets by
// the name "pagina".
constexpr std::string_view kFoot = R"(</ul>
</nav>
<main class="conteudo" id="conteudo" tabindex="-1">
<iframe class="pagina" name="pagina" src="/index.html" title="Página do catálogo"></iframe>
</main>
</div>
</body>
</html>
)";

// The part of the tree a card of the home page ("arvore:PART") opens, as the viewer finds it.
std::string_view treePart(const viewer::TreeNode& node) {
    // The checks run in order and the first match wins: a node keyed "vol3" gives "especificacoes"
    // whatever its tag. A node whose tag starts with '#' gives "materiais". An empty result means
    // the item gets no data-parte.
    if (node.key == "vol3")
        return "especificacoes";
    if (node.key == "vol2")
        return "precos";
    if (node.tag.empty() && node.text == "Desenho Padrão")
        return "desenhos";
    if (!node.tag.empty() && node.tag[0] == '#')
        return "materiais";
    return {};
}

// Opens the list item, adding data-parte only when treePart names a part.
void openItem(std::string& out, const viewer::TreeNode& node) {
    const std::string_view part = treePart(node);
    if (part.empty()) {
        out += "<li>";
        return;
    }
    out += "<li data-parte=\"";
    out += part;
    out += "\">";
}

void appendPicture(std::string& out, int image, const char* role) {
    // Picture numbers outside 1 to 9 write nothing, so a node without a known picture gets no img
    // element; image 4 becomes /_qelm/figura-4.svg.
    if (image < 1 || image > 9)
        return;
    out += "<img class=\"";
    out += role;
    out += "\" src=\"/_qelm/figura-";
    out += std::to_string(image);
    out += ".svg\" alt=\"\" width=\"16\" height=\"16\">";
}

// The node's picture, and its selected picture when it differs (shown while a folder stands open).
void appendPictures(std::string& out, const viewer::TreeNode& node) {
    // One picture is written when the selected picture equals the normal one or lies outside 1 to
    // 9. For example, image 3 with selected 0 gives a single "figura". Image 3 with selected 4
    // gives two pictures, classed "figura normal" and "figura selecionada".
    if (node.selectedImage == node.image || node.selectedImage < 1 || node.selectedImage > 9) {
        appendPicture(out, node.image, "figura");
        return;
    }
    appendPicture(out, node.image, "figura normal");
    appendPicture(out, node.selectedImage, "figura selecionada");
}

void appendText(std::string& out, const viewer::TreeNode& node) {
    out += "<span>";
    // The node text is escaped, so any markup characters in a catalogue name are shown as text.
    out += escapeHtml(node.text);
    out += "</span>";
}

} // namespace

ShellPage::ShellPage(const TreeIndex& tree, std::string title, FullTextField field)
    : m_tree(tree), m_title(std::move(title)), m_field(field) {}

std::string ShellPage::clickAddress(std::string_view key) {
    // The key is percent-encoded after kClickPrefix. appendNode uses the same string both for
    // links and, with the prefix cut off, for data-ramo addresses.
    return std::string(kClickPrefix) + percentEncodeComponent(key);
}

std::string ShellPage::render(std::size_t open) const {
    std::vector<bool> openPath(m_tree.size(), false);
    // Marks the asked node and each ancestor reached through parent(). The walk stops at npos or
    // at an index past the tree, so an out-of-range open marks nothing, though it still adds
    // menu-aberto below.
    for (std::size_t at = open; at != TreeIndex::npos && at < m_tree.size(); at = m_tree.parent(at))
        openPath[at] = true;
    std::string out;
    // For whole trees the estimate is 200 bytes per node plus 4096; for example, 100 nodes reserve
    // 24096. Larger trees write only roots and open paths, so their reserve is a flat 65536.
    out.reserve(m_tree.size() <= kWholeTree ? 200 * m_tree.size() + 4096 : 65536);
    out += kHead;
    out += escapeHtml(m_title);
    out += kBand;
    out += m_field == FullTextField::Available ? kFullTextForm : kNoFullTextForm;
    out += kBody;
    // menu-aberto is set only when a node was asked for, so a phone's folded menu shows the opened
    // folder.
    if (open != TreeIndex::npos)
        out += " menu-aberto";
    out += kTree;
    // Whether to write everything is decided once for the whole tree and passed down unchanged.
    const bool whole = m_tree.size() <= kWholeTree;
    for (std::size_t root : m_tree.roots())
        appendNode(out, root, openPath, whole);
    out += kFoot;
    return out;
}

// Writes only the children of index, with no folder on an open path. The subtree is written whole
// when it has at most kWholeTree nodes; otherwise deeper folders again get data-ramo. An index
// past the tree gives an empty string.
std::string ShellPage::branch(std::size_t index) const {
    std::string out;
    if (index < m_tree.size())
        appendChildren(out, index, std::vector<bool>(m_tree.size(), false), m_tree.subtreeSize(index) <= kWholeTree);
    return out;
}

void ShellPage::appendChildren(std::string& out, std::size_t index, const std::vector<bool>& openPath,
                               bool whole) const {
    for (std::size_t child : m_tree.children(index))
        appendNode(out, child, openPath, whole);
}

void ShellPage::appendNode(std::string& out, std::size_t index, const std::vector<bool>& openPath, bool whole) const {
    const viewer::TreeNode& node = m_tree.node(index);
    // Escaped once here because the address is placed inside double-quoted attributes.
    const std::string address = escapeHtml(clickAddress(node.key));
    // A leaf without a tag is a plain span that cannot be clicked; a leaf with a tag is a link
    // that opens in the page frame.
    if (m_tree.children(index).empty()) {
        if (node.tag.empty()) {
            openItem(out, node);
            out += "<span class=\"no\">";
            appendPictures(out, node);
            appendText(out, node);
            out += "</span></li>\n";
        } else {
            openItem(out, node);
            out += "<a class=\"no\" href=\"" + address + "\" target=\"pagina\">";
            appendPictures(out, node);
            appendText(out, node);
            out += "</a></li>\n";
        }
        return;
    }
    // A folder stands open when the catalogue marks it expanded or when it lies on the asked path.
    const bool open = node.expanded || openPath[index];
    // An open folder always has its children written, even in a large tree, so opening it never
    // shows an empty list.
    const bool filled = whole || open;
    openItem(out, node);
    out += "<details";
    if (open)
        out += " open";
    // The caminho class singles out the folders on the asked path from ones that are merely
    // expanded.
    if (openPath[index])
        out += " class=\"caminho\"";
    if (!filled)
        out += " data-ramo=\"" + std::string(kBranchPrefix) + address.substr(kClickPrefix.size()) + "\"";
    out += "><summary>";
    appendPictures(out, node);
    // A folder without a tag shows only its text; a folder with a tag also links its summary into
    // the page frame.
    if (node.tag.empty()) {
        appendText(out, node);
    } else {
        out += "<a href=\"" + address + "\" target=\"pagina\">";
        appendText(out, node);
        out += "</a>";
    }
    out += "</summary><ul>\n";
    if (filled)
        appendChildren(out, index, openPath, whole);
    else
        out +=
            "<li class=\"carregar\"><a href=\"" + address + "\" target=\"_top\">Mostrar o conteúdo da pasta</a></li>\n";
    out += "</ul></details></li>\n";
}

std::string homePageTitle(std::string_view indexHtml) {
    constexpr std::string_view kDefault = "Catálogo";
    // Only the first 65536 bytes are searched, lowered so that <TITLE> matches as well. Offsets
    // found in the lowered copy are then used on indexHtml, which holds while lowering keeps every
    // byte in place.
    const std::string lowered = text::asciiLowerCase(indexHtml.substr(0, 65536));
    std::size_t open = lowered.find("<title>");
    // The close tag is searched only from the open tag onwards. A missing open or close tag gives
    // the default title.
    std::size_t close = open == std::string::npos ? open : lowered.find("</title>", open);
    if (close == std::string::npos)
        return std::string(kDefault);
    // The CD's pages are written in Windows-1252 (they say ISO-8859-1, which browsers read as it).
    std::string title = text::fromWindows1252(indexHtml.substr(open + 7, close - open - 7));
    // The few entities a title of the CD uses; the rest stays as written.
    for (auto [entity, character] : {std::pair<std::string_view, std::string_view>{"&ndash;", "–"},
                                     {"&mdash;", "—"},
                                     {"&nbsp;", " "},
                                     {"&amp;", "&"}}) {
        // After each replacement the search resumes past the inserted text, so it is never scanned
        // again. Because &amp; is replaced last, "&amp;ndash;" ends as "&ndash;" and is not turned
        // into a dash.
        for (std::size_t at = title.find(entity); at != std::string::npos;
             at = title.find(entity, at + character.size()))
            title.replace(at, entity.size(), character);
    }
    // The end is trimmed of spaces and line breaks only, while the start below also drops tabs.
    while (!title.empty() && (title.back() == ' ' || title.back() == '\n' || title.back() == '\r'))
        title.pop_back();
    std::size_t start = title.find_first_not_of(" \r\n\t");
    title = start == std::string::npos ? std::string() : title.substr(start);
    // A title that trims down to nothing falls back to the default.
    return title.empty() ? std::string(kDefault) : title;
}

} // namespace qelm::server
