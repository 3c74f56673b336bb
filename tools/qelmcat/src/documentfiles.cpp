/*
 * Turns paths relative to the arvore folder into files there. prepared makes the parent folders,
 * write fills a file with a PDF from pdfwriter::makePdf, and link gives an existing file a second
 * name. Each failure is raised as a CatalogueError that names the path.
 */
#include "documentfiles.h"

#include <pdfwriter/pdfwriter.h>
#include <qelmcat/error.h>

#include <fstream>

namespace qelm::qelmcat {

// The error_code form keeps a filesystem_error from escaping, and folders that already exist are
// not an error.
std::filesystem::path DocumentFiles::prepared(const std::string& relative) const {
    std::filesystem::path file = m_arvore / relative;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        throw CatalogueError("não foi possível criar a pasta " + file.parent_path().string() + ": " + error.message());
    return file;
}

void DocumentFiles::write(const std::string& relative, std::string_view title, std::string_view caption,
                          const std::vector<std::vector<std::string>>& body) {
    std::filesystem::path file = prepared(relative);
    std::string pdf = pdfwriter::makePdf(title, caption, body);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
    // Closing before the check means a failure to flush the last bytes also fails the stream, so
    // one check covers opening, writing and closing.
    out.close();
    if (!out)
        throw CatalogueError("não foi possível escrever " + file.string());
}

void DocumentFiles::link(const std::string& relative, const std::string& existing) {
    std::filesystem::path file = prepared(relative);
    std::error_code error;
    std::filesystem::create_hard_link(m_arvore / existing, file, error);
    if (error)
        std::filesystem::copy_file(m_arvore / existing, file, std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        throw CatalogueError("não foi possível escrever " + file.string() + ": " + error.message());
}

} // namespace qelm::qelmcat
