#pragma once

#include <filesystem>
#include <string>

namespace qelm::qelmcat {

// A hidden folder inside a folder, where new content is built beside the old
// before it takes the old one's place. Removed with whatever it still holds.
class StagingFolder final {
public:
    explicit StagingFolder(const std::filesystem::path& parent);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Puts the staged file and folder of these names in place of those in
    // target, each in one step; the old folder is removed with the staging
    // folder. On a failure nothing in target has changed.
    void swapInto(const std::filesystem::path& target, const std::string& file, const std::string& folder);

private:
    std::filesystem::path m_path;
};

} // namespace qelm::qelmcat
