#include "fakebackend.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace qelm::office::worker {

// Ids are decimal strings from m_next, which only grows, so an id is never reused within a worker
// process. For example, after "1" is loaded and closed, the next load still returns "2". The
// failLoad text is matched anywhere in the path, not just in the file name.
std::string FakeBackend::load(const std::string& path, std::string& error) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) {
        error = "file not found: " + path;
        return {};
    }
    if (!m_options.failLoad.empty() && path.find(m_options.failLoad) != std::string::npos) {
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
    // The delay comes before the target is opened, so during the wait the PDF does not exist yet.
    if (m_options.delayMilliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_options.delayMilliseconds));
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << "%PDF-1.4\n% fake PDF of " << found->second << "\n"
        << "% options " << options << "\n%%EOF\n";
    out.close();
    // A target in a folder that does not exist leaves the stream failed from its constructor on,
    // so the check after close also catches a failed open and not only a failed write.
    if (!out) {
        error = "cannot write " + target;
        return false;
    }
    if (!m_options.log.empty()) {
        // One write of the whole line, appended: lines of several workers never mix.
        const std::string line = found->second + "\t" + target + "\n";
        // The log is created with mode 0600 if it is missing. A failed open or a short write fails
        // the whole save, even though the PDF has already been written.
        const int file = ::open(m_options.log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        const bool logged = file >= 0 && ::write(file, line.data(), line.size()) == ssize_t(line.size());
        if (file >= 0)
            ::close(file);
        if (!logged) {
            error = "cannot write the conversion log " + m_options.log;
            return false;
        }
    }
    return true;
}

bool FakeBackend::close(const std::string& id, std::string& error) {
    // erase returns 0 for an id that was never handed out or was already closed, so closing the
    // same id twice fails the second time.
    if (m_documents.erase(id) == 0) {
        error = "no document " + id;
        return false;
    }
    return true;
}

} // namespace qelm::office::worker
