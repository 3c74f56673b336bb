#include <testsupport/temproot.h>

#include <registry/key.h>

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

using qelm::testing::TempRoot;

extern char** environ;

using namespace qelm::registry;

namespace {

class RegistryConcurrency : public TempRoot {};

pid_t startWriter(const std::string& prefix, int count) {
    std::string program = REGISTRY_WRITER;
    std::string countText = std::to_string(count);
    std::string prefixText = prefix;
    char* argv[] = {program.data(), prefixText.data(), countText.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    return pid;
}

// Several processes write into one hive that none of them has created yet:
// every value and every shared key must be there once, none lost, none doubled.
TEST_F(RegistryConcurrency, WritersInSeveralProcessesLoseNothing) {
    constexpr int kWriters = 3;
    constexpr int kCount = 150;
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.push_back(startWriter("w" + std::to_string(w), kCount));
        ASSERT_GT(writers.back(), 0);
    }
    // Reading while they write: this process is a client of the hive too.
    int seen = 0;
    for (int round = 0; round < 20; ++round)
        seen = std::max(seen, static_cast<int>(Key::open(HKEY_LOCAL_MACHINE, "Software\\Concurrent").values().size()));
    for (pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed, status " << status;
    }

    Key key = Key::open(HKEY_LOCAL_MACHINE, "Software\\Concurrent");
    ASSERT_TRUE(key.isOpen());
    const std::vector<Value> values = key.values();
    ASSERT_EQ(values.size(), static_cast<std::size_t>(kWriters * kCount));
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kCount; ++i) {
            const std::string name = "w" + std::to_string(w) + "-" + std::to_string(i);
            EXPECT_EQ(key.text(name), name);
        }
    const std::vector<std::string> shared = key.subKeys();
    ASSERT_EQ(shared.size(), 10u);
    std::size_t sharedValues = 0;
    for (const std::string& name : shared)
        sharedValues += key.openSubKey(name).values().size();
    EXPECT_EQ(sharedValues, static_cast<std::size_t>(kWriters * kCount));
    EXPECT_LE(seen, kWriters * kCount);
}

// A handle kept open while another process writes: its next walk sees the writes.
TEST_F(RegistryConcurrency, AnOpenHandleSeesWhatAnotherProcessWrote) {
    Key key = Key::create(HKEY_LOCAL_MACHINE, "Software\\Concurrent");
    ASSERT_TRUE(key.isOpen());
    EXPECT_TRUE(key.values().empty());
    EXPECT_TRUE(key.subKeys().empty());
    const pid_t writer = startWriter("late", 20);
    ASSERT_GT(writer, 0);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(key.values().size(), 20u);
    EXPECT_EQ(key.subKeys().size(), 10u);
}

} // namespace
