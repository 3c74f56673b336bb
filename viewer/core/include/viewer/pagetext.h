#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace qelm::viewer {

// A page's text as it is built: pieces written one after another, each piece
// either ending in CR LF (line) or not (piece).
class PageText final {
public:
    PageText& line(std::string_view text = {});
    PageText& piece(std::string_view text);
    // The same for a piece that may be far longer than the text so far (a
    // list of megabytes): the text so far is put in front of it instead.
    PageText& piece(std::string&& text);
    PageText& piece(const char* text) { return piece(std::string_view(text)); }
    PageText& piece(const std::string& text) { return piece(std::string_view(text)); }
    PageText& lines(std::initializer_list<std::string_view> texts);

    const std::string& str() const { return m_text; }
    std::string take() { return std::move(m_text); }

private:
    std::string m_text;
};

// Title lines of the table page shell.
inline constexpr std::string_view kPriceTitleLine = "<title>Tabela de Preços do Serviço</title>";
inline constexpr std::string_view kMaterialsTitleLine = "<title>Tabela de Materiais</title>";
// The meta line every page declares its character set with.
inline constexpr std::string_view kMetaLine =
    "<meta http-equiv='Content-Type' content='text/html; charset=iso-8859-1'>";

// The fifteen lines the price table, materials table and materials search
// pages begin with; only the title line differs.
void appendTablePageShell(PageText& page, std::string_view titleLine);

} // namespace qelm::viewer
