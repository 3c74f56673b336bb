#pragma once

#include <filesystem>

namespace qelm::office {

// A file written in a hidden folder beside its target and renamed into place
// once whole, so that whoever watches the target's folder never sees a part of
// it, nor the temporary files the writer makes on the way.
class StagedFile final {
public:
    // Error: the hidden folder cannot be made (path() is then empty).
    explicit StagedFile(std::filesystem::path target);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Moves the file onto the target, replacing it; false when that fails.
    bool commit();

private:
    std::filesystem::path m_target;
    std::filesystem::path m_folder;
    std::filesystem::path m_path;
};

} // namespace qelm::office
