#include "fakebackend.h"

#include <filesystem>
#include <fstream>

namespace qelm::office::worker {

std::string FakeBackend::load(const std::string& path, std::string& error) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) {
        error = "file not found: " + path;
        return {};
    }
    if (!m_failLoad.empty() && path.find(m_failLoad) != std::string::npos) {
        error = "told to fail loading " + path;
        return {};
    }
    const std::string id = std::to_string(m_next++);
    m_documents[id] = path;
    return id;
}

bool FakeBackend::saveAsPdf(const std::string& id, const std::string& target, const std::string& options,
                            std::string& error) {
    const auto found = m_documents.find(id);
    if (found == m_documents.end()) {
        error = "no document " + id;
        return false;
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << "%PDF-1.4\n% fake PDF of " << std::filesystem::path(found->second).filename().string() << "\n"
        << "% options " << options << "\n%%EOF\n";
    out.close();
    if (!out) {
        error = "cannot write " + target;
        return false;
    }
    return true;
}

bool FakeBackend::close(const std::string& id, std::string& error) {
    if (m_documents.erase(id) == 0) {
        error = "no document " + id;
        return false;
    }
    return true;
}

} // namespace qelm::office::worker
