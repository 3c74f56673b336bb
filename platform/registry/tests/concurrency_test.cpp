#include <testsupport/backgroundprogram.h>
#include <testsupport/temproot.h>

#include <registry/key.h>

#include <memory>
#include <string>
#include <vector>

using qelm::testing::BackgroundProgram;
using qelm::testing::TempRoot;

using namespace qelm::registry;

namespace {

class RegistryConcurrency : public TempRoot {};

// Several processes write into one hive that none of them has created yet:
// every value and every shared key must be there once, none lost, none doubled.
TEST_F(RegistryConcurrency, WritersInSeveralProcessesLoseNothing) {
    constexpr int kWriters = 3;
    constexpr int kCount = 150;
    std::vector<std::unique_ptr<BackgroundProgram>> writers;
    for (int w = 0; w < kWriters; ++w) {
        const std::string prefix = "w" + std::to_string(w);
        writers.push_back(std::make_unique<BackgroundProgram>(
            REGISTRY_WRITER, std::vector<std::string>{prefix, std::to_string(kCount)}, folder() / prefix));
        ASSERT_TRUE(writers.back()->started());
    }
    // Reading while they write: this process is a client of the hive too.
    int seen = 0;
    for (int round = 0; round < 20; ++round)
        seen = std::max(seen, static_cast<int>(Key::open(HKEY_LOCAL_MACHINE, "Software\\Concurrent").values().size()));
    for (const auto& writer : writers) {
        const qelm::testing::ProgramRun run = writer->wait();
        EXPECT_EQ(run.exitCode, 0) << "a writer failed: " << run.err;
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
    BackgroundProgram writer(REGISTRY_WRITER, {"late", "20"}, folder() / "late");
    ASSERT_TRUE(writer.started());
    const qelm::testing::ProgramRun run = writer.wait();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(key.values().size(), 20u);
    EXPECT_EQ(key.subKeys().size(), 10u);
}

} // namespace
