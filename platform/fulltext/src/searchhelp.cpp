#include <fulltext/searcher.h>

// "Como buscar": the one place that says how a query is written. The HTML is a fragment the
// viewer and the server put inside their own page; the text says the same for a plain display.

namespace qelm::fulltext {

namespace {

constexpr std::string_view kHelpHtml = R"(<h2>Como buscar</h2>
<ul>
<li><b>Palavras</b>: <code>janelas aço</code> encontra o que tem todas as palavras, em qualquer ordem, sem diferença de maiúsculas e acentos (<code>acao</code> encontra <code>ação</code>).</li>
<li><b>Formas da palavra</b>: <code>concretos</code> encontra também <code>concreto</code> e <code>concreta</code>; a palavra exata vem primeiro.</li>
<li><b>Frase exata</b>: entre aspas, <code>"tubo de aço"</code>.</li>
<li><b>Começo de palavra</b>: <code>impermeab*</code> encontra <code>impermeabilização</code>, <code>impermeabilizante</code>...</li>
<li><b>Uma ou outra</b>: <code>janela OR porta</code> (OR em maiúsculas).</li>
<li><b>Sem uma palavra</b>: <code>tubo -cobre</code> deixa de fora o que tem <code>cobre</code>.</li>
<li><b>Códigos</b>: o código de um serviço ou de um material (<code>010105</code>, <code>M010203001</code>) encontra a sua linha.</li>
<li><b>Onde buscar</b>: especificações, desenhos, preços, materiais, manuais, ou só o grupo que está aberto.</li>
</ul>
)";

constexpr std::string_view kHelpText = R"(Como buscar
- Palavras: janelas aço encontra o que tem todas as palavras, em qualquer ordem, sem diferença de maiúsculas e acentos (acao encontra ação).
- Formas da palavra: concretos encontra também concreto e concreta; a palavra exata vem primeiro.
- Frase exata: entre aspas, "tubo de aço".
- Começo de palavra: impermeab* encontra impermeabilização, impermeabilizante...
- Uma ou outra: janela OR porta (OR em maiúsculas).
- Sem uma palavra: tubo -cobre deixa de fora o que tem cobre.
- Códigos: o código de um serviço ou de um material (010105, M010203001) encontra a sua linha.
- Onde buscar: especificações, desenhos, preços, materiais, manuais, ou só o grupo que está aberto.
)";

} // namespace

std::string_view searchHelpHtml() {
    return kHelpHtml;
}

std::string_view searchHelpText() {
    return kHelpText;
}

} // namespace qelm::fulltext
