/*
 * Shared helpers for the office tests. TempRootTest gives each test its own root and TMPDIR and
 * writes input files into its folder. fakeWorker builds settings that run the worker program in
 * its fake mode. FolderWatch uses inotify to record, in order, the names of files that are
 * finished in a folder.
 */
#pragma once

#include <office/workersettings.h>

#include <testsupport/files.h>
#include <testsupport/temproot.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace qelm::office::testing {

using qelm::testing::namesIn;
using qelm::testing::readFile;

// A fresh QELM_ROOT and TMPDIR per test, so the workers' private folders can be seen.
class TempRootTest : public qelm::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        useOwnTmpdir();
    }

    std::filesystem::path writeFile(const std::string& name, const std::string& content) const {
        const std::filesystem::path file = folder() / name;
        qelm::testing::writeFile(file, content);
        return file;
    }
};

// The worker always gets "--fake" first and the given switches after it, so {"--die-after", "4"}
// runs it with "--fake --die-after 4". The 20-second call timeout is a default that callers may
// override.
inline WorkerSettings fakeWorker(std::vector<std::string> switches = {}) {
    WorkerSettings settings;
    settings.program = QELM_OFFICE_WORKER;
    settings.arguments = {"--fake"};
    settings.arguments.insert(settings.arguments.end(), switches.begin(), switches.end());
    settings.callTimeout = std::chrono::seconds(20);
    return settings;
}

// The names that appear in a folder (written and closed, or moved in), in the order they appear.
class FolderWatch final {
public:
    // The folder is created first because inotify_add_watch needs it to exist. A name is counted
    // only when its writer closes it or when it is moved in, never when it is merely created, so a
    // half-written PDF is not counted. The descriptor is non-blocking so that appeared() returns
    // once no events are queued.
    explicit FolderWatch(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(m_fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~FolderWatch() { ::close(m_fd); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Names that appeared, leaving out hidden (partial) files.
    std::vector<std::string> appeared() {
        // The buffer is aligned for inotify_event so the events can be read in place. Reads go on
        // until read fails, which happens when the non-blocking queue is empty. Each record takes
        // the header size plus its len bytes of name. Names build up in m_names, so a second call
        // returns every name seen so far. A file written twice is listed twice.
        alignas(inotify_event) char buffer[8192];
        ssize_t n = 0;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                const std::string name = event->len ? event->name : "";
                if (!name.empty() && name[0] != '.')
                    m_names.push_back(name);
                p += sizeof(inotify_event) + event->len;
            }
        }
        return m_names;
    }

private:
    int m_fd = -1;
    std::vector<std::string> m_names;
};

} // namespace qelm::office::testing
