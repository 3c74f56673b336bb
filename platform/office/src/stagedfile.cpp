/*
 * Stages a file in a fresh hidden folder that mkdtemp makes beside the target. The writer fills
 * path(), commit() renames the file onto the target, and the destructor removes the folder with
 * anything left in it.
 */
#include "stagedfile.h"

#include <cstdlib>
#include <string>

namespace qelm::office {

StagedFile::StagedFile(std::filesystem::path target) : m_target(std::move(target)) {
    std::string pattern = (m_target.parent_path() / ".qelm-staging-XXXXXX").string();
    if (::mkdtemp(pattern.data())) {
        m_folder = pattern;
        m_path = m_folder / m_target.filename();
    }
}

StagedFile::~StagedFile() {
    std::error_code ignored;
    if (!m_folder.empty())
        std::filesystem::remove_all(m_folder, ignored);
}

bool StagedFile::commit() {
    std::error_code error;
    if (m_path.empty() || !std::filesystem::is_regular_file(m_path, error))
        return false;
    // The staging folder sits in the target's own folder, so this rename replaces the target in
    // one step.
    std::filesystem::rename(m_path, m_target, error);
    return !error;
}

} // namespace qelm::office
