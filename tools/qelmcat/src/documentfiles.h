#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qelm::qelmcat {

// The document files below a CD folder's "arvore" folder, by paths relative to it.
class DocumentFiles final {
public:
    explicit DocumentFiles(std::filesystem::path arvore) : m_arvore(std::move(arvore)) {}

    // A one-page PDF with the title.
    void write(const std::string& relative, std::string_view title, std::string_view caption);

private:
    std::filesystem::path prepared(const std::string& relative) const;

    std::filesystem::path m_arvore;
};

} // namespace qelm::qelmcat
