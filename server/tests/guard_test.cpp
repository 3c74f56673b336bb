// What holds memory, connections and the log within bounds whatever clients
// do: the connection guard, the shared page copies, the log's queue, and the
// policy that keeps catalogue text from running as script.

#include <server/connectionguard.h>
#include <server/contentpolicy.h>
#include <server/linequeue.h>
#include <server/pagestore.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <sstream>
#include <vector>

namespace qelm::server {
namespace {

using namespace std::chrono_literals;
using Clock = ConnectionGuard::Clock;

// Connection handles for the guard: any distinct addresses.
const void* handle(int n) {
    static char handles[64];
    return &handles[n];
}

TEST(ConnectionGuard, CutsHeadersThatTakeTooLongHoweverTheyTrickle) {
    std::vector<int> cut;
    ConnectionGuard guard({100, 10, 10s, 30s}, [&](int fd) { cut.push_back(fd); });
    const Clock::time_point t0 = Clock::now();
    guard.opened(handle(1), 11, t0); // never completes its header
    guard.opened(handle(2), 12, t0); // completes it in time, being answered
    guard.opened(handle(3), 13, t0); // answered, then idle on keep-alive
    guard.requestStarted(handle(2));
    guard.requestStarted(handle(3));
    guard.requestEnded(handle(3), t0 + 2s);
    guard.sweep(t0 + 9s);
    EXPECT_TRUE(cut.empty());
    guard.sweep(t0 + 10s);
    EXPECT_EQ(cut, std::vector<int>{11});
    guard.sweep(t0 + 31s);
    EXPECT_EQ(cut, (std::vector<int>{11})) << "an answer in progress is never cut; keep-alive has 30 s";
    guard.sweep(t0 + 32s);
    EXPECT_EQ(cut, (std::vector<int>{11, 13}));
    EXPECT_EQ(guard.count(), 1u);
    guard.closed(handle(1));
    guard.closed(handle(3));
    EXPECT_EQ(guard.count(), 1u);
}

TEST(ConnectionGuard, ShedsTheOldestWaitingFirstAndKeepsRoomForNewcomers) {
    std::vector<int> cut;
    ConnectionGuard guard({10, 3, 10s, 30s}, [&](int fd) { cut.push_back(fd); });
    const Clock::time_point t0 = Clock::now();
    // Seven at the mark: two being answered (the oldest), five waiting for their header.
    for (int i = 0; i < 7; ++i) {
        guard.opened(handle(i), 100 + i, t0 + std::chrono::seconds(i));
        if (i < 2)
            guard.requestStarted(handle(i));
    }
    EXPECT_TRUE(cut.empty());
    guard.opened(handle(7), 107, t0 + 8s);
    EXPECT_EQ(cut, std::vector<int>{102}) << "the oldest waiting one, not one being answered, not the newcomer";
    guard.opened(handle(8), 108, t0 + 9s);
    EXPECT_EQ(cut, (std::vector<int>{102, 103}));
    EXPECT_EQ(guard.count(), 7u);
    // With none waiting, the oldest being answered goes.
    for (int i = 3; i < 9; ++i)
        guard.requestStarted(handle(i));
    guard.opened(handle(9), 109, t0 + 10s);
    EXPECT_EQ(cut.back(), 100);
}

TEST(PageStore, HoldsOneCopyPerAddressAndRefusesPastItsBudget) {
    PageStore store(3 * PageStore::kShareFrom + 16);
    const std::string page(PageStore::kShareFrom, 'p');
    auto first = store.share("/busca?q=a", page);
    auto second = store.share("/busca?q=a", page);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first.get(), second.get()) << "two readers of the same page share one copy";
    EXPECT_EQ(store.heldBytes(), page.size());
    auto other = store.share("/busca?q=a", page + "!");
    ASSERT_TRUE(other);
    EXPECT_NE(other.get(), first.get()) << "different bytes at the same address are not shared";
    auto third = store.share("/busca?q=b", page);
    ASSERT_TRUE(third);
    EXPECT_FALSE(store.share("/busca?q=c", page)) << "past the budget";
    EXPECT_TRUE(store.share("/pequena", std::string(100, 's'))) << "small answers are never refused";
    first.reset();
    second.reset();
    EXPECT_TRUE(store.takeFreed());
    EXPECT_FALSE(store.takeFreed());
    EXPECT_TRUE(store.share("/busca?q=c", page)) << "room again once the readers are done";
}

TEST(LineQueue, NeverWaitsForAPipeNobodyReadsAndTellsWhatItDropped) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    {
        LineQueue queue(ends[1], true, 4096);
        const std::string line = std::string(99, 'x') + "\n";
        std::size_t queued = 0;
        // The pipe takes 64 KiB and the queue 4 KiB: pushing ten times that only drops lines.
        for (int i = 0; i < 7000; ++i)
            queued += queue.push(line) ? 1 : 0;
        EXPECT_GT(queue.dropped(), 0u);
        EXPECT_EQ(queued + queue.dropped(), 7000u);
        // Read the pipe empty: the queue goes on and then says how many were lost (in one or more
        // notes, as the queue filled more than once).
        std::string text;
        char buffer[65536];
        ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
        const auto toldDropped = [&text] {
            std::uint64_t told = 0;
            std::istringstream lines(text);
            for (std::string each; std::getline(lines, each);)
                if (each.rfind("qelmserve: ", 0) == 0 && each.find(" were dropped") != std::string::npos)
                    told += std::stoull(each.substr(11));
            return told;
        };
        for (int round = 0; round < 300 && toldDropped() < queue.dropped(); ++round) {
            for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
                text.append(buffer, static_cast<std::size_t>(n));
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(toldDropped(), queue.dropped());
        EXPECT_NE(text.find(" log lines were dropped: the log was not being written fast enough\n"), std::string::npos);
        std::istringstream lines(text);
        for (std::string each; std::getline(lines, each);)
            EXPECT_TRUE(each == line.substr(0, 99) || each.rfind("qelmserve: ", 0) == 0) << each;
    }
    ::close(ends[0]);
}

TEST(LineQueue, EndsPromptlyWhenTheStreamIsStuck) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    {
        LineQueue queue(ends[1], false);
        for (int i = 0; i < 2000; ++i)
            queue.push(std::string(99, 'y') + "\n");
        EXPECT_FALSE(queue.flush(100ms)) << "nobody reads the pipe";
    } // the end does not wait for a reader
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST(ContentPolicy, AllowsTheTrustedPagesScriptsAndNothingElse) {
    const std::string trusted = "<html><script language='JavaScript'>document.form1.codigo.focus();</script>"
                                "<form onSubmit='return valida_cod(this)'></form><script src='x.js'></script></html>";
    ContentPolicy policy(trusted);
    const std::string& header = policy.generatedPages();
    // Hashes computed apart: printf '%s' TEXT | openssl dgst -sha256 -binary | base64
    EXPECT_NE(header.find("'sha256-Uo6Ieh6sAdXJvoZH72Al74fZTjYO+4POuVLAWMn01Ts='"), std::string::npos) << header;
    EXPECT_NE(header.find("'sha256-EaxsmI3WGZwVLx+H1OBMAs9sV23TMmaWPSI7haD7S8o='"), std::string::npos) << header;
    EXPECT_EQ(ContentPolicy::hashSource("alert(1)"), "'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='");
    EXPECT_EQ(header.find(ContentPolicy::hashSource("alert(1)")), std::string::npos);
    EXPECT_NE(header.find("script-src 'self' 'unsafe-hashes' "), std::string::npos) << header;
    EXPECT_EQ(header.find("script-src 'self' 'unsafe-inline'"), std::string::npos);
    // A script with letters of the page's code page is hashed as the browser reads it, in UTF-8.
    ContentPolicy accented("<script>alert('c\xF3"
                           "digo');</script>");
    EXPECT_NE(accented.generatedPages().find(ContentPolicy::hashSource("alert('c\xC3\xB3"
                                                                       "digo');")),
              std::string::npos);
    EXPECT_NE(ContentPolicy::ownPages().find("script-src 'self'"), std::string::npos);
    EXPECT_EQ(ContentPolicy::ownPages().find("sha256"), std::string::npos);
}

} // namespace
} // namespace qelm::server
