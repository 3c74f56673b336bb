#pragma once

#include <office/workersettings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace qelm::office::testing {

// A fresh QELM_ROOT (and TMPDIR, so the workers' private folders can be seen) per test.
class TempRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qelm-office-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_savedTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        std::filesystem::create_directories(root());
        std::filesystem::create_directories(tmp());
        ::setenv("QELM_ROOT", root().c_str(), 1);
        ::setenv("TMPDIR", tmp().c_str(), 1);
    }
    void TearDown() override {
        if (m_savedTmp.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", m_savedTmp.c_str(), 1);
        ::unsetenv("QELM_ROOT");
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::filesystem::path root() const { return m_folder / "root"; }
    std::filesystem::path tmp() const { return m_folder / "tmp"; }
    std::filesystem::path folder() const { return m_folder; }

    std::filesystem::path writeFile(const std::string& name, const std::string& content) const {
        const std::filesystem::path file = m_folder / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    std::filesystem::path m_folder;
    std::string m_savedTmp;
};

inline WorkerSettings fakeWorker(std::vector<std::string> switches = {}) {
    WorkerSettings settings;
    settings.program = QELM_OFFICE_WORKER;
    settings.arguments = {"--fake"};
    settings.arguments.insert(settings.arguments.end(), switches.begin(), switches.end());
    settings.callTimeout = std::chrono::seconds(20);
    return settings;
}

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The names that appear in a folder (written and closed, or moved in), in the order they appear.
class FolderWatch final {
public:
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
