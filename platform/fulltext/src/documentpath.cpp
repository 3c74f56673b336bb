/*
 * Builds an arquivos row's file from caminho and nome with documentFile and accepts it only as a
 * relative path below arvore.
 */
#include "documentpath.h"

#include "indextables.h"

namespace qelm::fulltext {

std::optional<std::string> documentPathInside(std::string_view caminho, std::string_view nome) {
    const std::string file = documentFile(caminho, nome);
    // A part counts as ".." only when it is exactly that, so "..x" passes. The loop runs while
    // start <= size, so the last part is checked too.
    if (nome.empty() || nome.back() == '/' || file.starts_with('/') || file.find('\0') != std::string::npos)
        return std::nullopt;
    std::size_t start = 0;
    while (start <= file.size()) {
        std::size_t end = file.find('/', start);
        if (end == std::string::npos)
            end = file.size();
        if (file.compare(start, end - start, "..") == 0)
            return std::nullopt;
        start = end + 1;
    }
    return file;
}

} // namespace qelm::fulltext
