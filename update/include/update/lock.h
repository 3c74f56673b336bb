#pragma once

// One update at a time per QELM_ROOT: an exclusive lock (flock) on a file in
// the update's work folder, released when the process ends however it ends.

#include <atomic>
#include <filesystem>
#include <functional>

namespace qelm::update {

class UpdateLock final {
public:
    // Takes the lock on file, waiting while another process holds it; busy is
    // called once when it has to wait. Throws Failure when the file cannot be
    // opened, Cancelled when cancel is set while waiting.
    UpdateLock(const std::filesystem::path& file, const std::function<void()>& busy,
               const std::atomic<bool>* cancel = nullptr);
    ~UpdateLock();
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace qelm::update
