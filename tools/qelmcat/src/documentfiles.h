#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::qelmcat {

// The document files below a CD folder's "arvore" folder, by paths relative to it.
class DocumentFiles final {
public:
    explicit DocumentFiles(std::filesystem::path arvore) : m_arvore(std::move(arvore)) {}

    // A PDF with the title, the caption and the paragraphs of each page of body.
    void write(const std::string& relative, std::string_view title, std::string_view caption,
               const std::vector<std::vector<std::string>>& body);
    // The same file under a second path: a hard link, or a copy where the disk has none.
    void link(const std::string& relative, const std::string& existing);

private:
    std::filesystem::path prepared(const std::string& relative) const;

    std::filesystem::path m_arvore;
};

} // namespace qelm::qelmcat
