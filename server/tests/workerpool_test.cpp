// The page threads: searches never take every thread, table pages go first,
// and stopping finishes what was asked.

#include <server/lanequeue.h>
#include <server/workerpool.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <thread>

namespace qelm::server {
namespace {

using namespace std::chrono_literals;

// With two search slots, searches 1 and 2 are taken; 3 and 4 stay queued until a slot is given
// back with done(Lane::Search).
TEST(LaneQueue, LetsSearchesTakeOnlyTheirSlots) {
    LaneQueue<int> queue(2);
    for (int i = 1; i <= 4; ++i)
        queue.push(Lane::Search, i);
    auto first = queue.take();
    auto second = queue.take();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->second, 1);
    EXPECT_EQ(second->second, 2);
    EXPECT_FALSE(queue.take()) << "two searches already run";
    EXPECT_EQ(queue.searching(), 2u);

    // A page uses no search slot, so it is taken even while both slots are held.
    queue.push(Lane::Page, 10);
    auto quick = queue.take();
    ASSERT_TRUE(quick) << "a table page is taken while the search slots are full";
    EXPECT_EQ(quick->first, Lane::Page);
    EXPECT_EQ(quick->second, 10);
    // Giving back the page frees nothing the waiting searches need, so take() still has nothing to
    // give.
    queue.done(Lane::Page);
    EXPECT_FALSE(queue.take());

    // Freeing one search slot lets through the oldest waiting search, 3.
    queue.done(Lane::Search);
    auto third = queue.take();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->second, 3);
}

TEST(LaneQueue, TakesTablePagesBeforeWaitingSearches) {
    LaneQueue<int> queue(4);
    queue.push(Lane::Search, 1);
    queue.push(Lane::Page, 2);
    queue.push(Lane::Search, 3);
    queue.push(Lane::Page, 4);
    std::vector<int> order;
    // With four slots no search waits, and take() drains the pages first in the order they were
    // pushed, then the searches in theirs: 2, 4, 1, 3.
    while (auto next = queue.take())
        order.push_back(next->second);
    EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3}));
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(LaneQueue<int>(0).take().has_value(), false) << "an empty queue gives nothing";
}

// Records the thread that made it, so a task can check that its context was built on the thread
// running it.
struct Context {
    std::thread::id thread = std::this_thread::get_id();
};

TEST(WorkerPool, AnswersTablePagesWhileSearchesHoldTheirThreads) {
    // Four threads, at most two of them on searches at once; the lambda makes each thread's
    // context.
    WorkerPool<Context> pool(4, 2, [] { return std::make_unique<Context>(); });
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> searching{0};
    std::atomic<int> maxSearching{0};
    std::atomic<int> searchesDone{0};
    // Six slow searches: only two may run at once.
    for (int i = 0; i < 6; ++i)
        pool.submit(Lane::Search, [&](Context*) {
            int now = ++searching;
            // Raises maxSearching to now unless it is already as high. A failed
            // compare_exchange_weak reloads seen, so with seen 1 and now 2 the loop stores 2,
            // while a seen of 3 ends it at once.
            for (int seen = maxSearching; now > seen && !maxSearching.compare_exchange_weak(seen, now);)
                ;
            // Each search blocks here until release is set, holding both its thread and its slot.
            released.wait();
            --searching;
            ++searchesDone;
        });
    // Two searches take their slots and hold their threads; the other four wait for a slot.
    for (int i = 0; i < 1000 && searching < 2; ++i)
        std::this_thread::sleep_for(10ms);
    // The loop above waits at most 1000 × 10 ms for two searches to start.
    ASSERT_EQ(searching, 2);
    // Table pages still get answers from the other threads.
    for (int i = 0; i < 20; ++i) {
        std::promise<void> answered;
        std::future<void> done = answered.get_future();
        // Only the two threads not blocked by searches are left to answer these pages.
        pool.submit(Lane::Page, [&answered](Context*) { answered.set_value(); });
        ASSERT_EQ(done.wait_for(10s), std::future_status::ready) << "table page " << i << " was held up";
    }
    EXPECT_EQ(searchesDone, 0);
    EXPECT_EQ(searching, 2) << "a waiting search took a third thread";
    // Releasing before stop() lets the two running searches end and the four waiting ones run in
    // turn.
    release.set_value();
    pool.stop();
    EXPECT_EQ(searchesDone, 6) << "stopping finishes every task already asked for";
    EXPECT_EQ(maxSearching, 2);
}

TEST(WorkerPool, GivesEachThreadItsOwnContext) {
    std::mutex mutex;
    std::set<Context*> contexts;
    std::set<std::thread::id> threads;
    {
        // Three threads and one search slot, with only page tasks sent; the pool is destroyed at
        // the closing brace, before the sets are compared.
        WorkerPool<Context> pool(3, 1, [] { return std::make_unique<Context>(); });
        for (int i = 0; i < 300; ++i)
            pool.submit(Lane::Page, [&](Context* context) {
                std::lock_guard lock(mutex);
                ASSERT_NE(context, nullptr);
                EXPECT_EQ(context->thread, std::this_thread::get_id()) << "a context is used on its own thread only";
                contexts.insert(context);
                threads.insert(std::this_thread::get_id());
                // The pause keeps each task busy long enough for more than one thread to take
                // tasks.
                std::this_thread::sleep_for(100us);
            });
    }
    // Equal counts mean no thread saw two contexts and no context was shared between threads.
    EXPECT_EQ(contexts.size(), threads.size());
    EXPECT_LE(threads.size(), 3u);
}

TEST(WorkerPool, RunsTasksWithoutAContextWhenItCannotBeMade) {
    // The factory always throws, so the task is handed a null context instead of being skipped.
    WorkerPool<Context> pool(1, 1, []() -> std::unique_ptr<Context> { throw std::runtime_error("no catalogue"); });
    std::promise<Context*> seen;
    std::future<Context*> context = seen.get_future();
    pool.submit(Lane::Page, [&seen](Context* c) { seen.set_value(c); });
    ASSERT_EQ(context.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(context.get(), nullptr);
}

TEST(WorkerPool, MakesTheContextAgainAfterAFailureOnceThePauseIsOver) {
    std::atomic<int> attempts{0};
    // One thread, and a 20 ms pause after a failed factory call before another try; the first two
    // calls throw and the third succeeds.
    WorkerPool<Context> pool(
        1, 1,
        [&]() -> std::unique_ptr<Context> {
            if (++attempts < 3)
                throw std::runtime_error("the catalogue is held by a writer");
            return std::make_unique<Context>();
        },
        20ms);
    const auto contextOfNextTask = [&pool] {
        std::promise<Context*> seen;
        std::future<Context*> context = seen.get_future();
        pool.submit(Lane::Page, [&seen](Context* c) { seen.set_value(c); });
        EXPECT_EQ(context.wait_for(10s), std::future_status::ready);
        return context.get();
    };
    EXPECT_EQ(contextOfNextTask(), nullptr) << "the first try failed; none yet, and no new try at once";
    // 30 ms outlasts the 20 ms pause, so the next task leads to a new try.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(contextOfNextTask(), nullptr) << "the second try failed";
    std::this_thread::sleep_for(30ms);
    EXPECT_NE(contextOfNextTask(), nullptr) << "a failure does not last";
    // One try per task and none more, so no try was made during a pause.
    EXPECT_EQ(attempts, 3);
}

TEST(WorkerPool, StopsWithinItsTimeDroppingTasksNotYetTaken) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> ran{0};
    auto pool = std::make_unique<WorkerPool<Context>>(1, 1, [] { return std::make_unique<Context>(); });
    // With one thread, this task holds it until release is set, so the ten tasks below stay
    // queued; released is copied into the lambda.
    pool->submit(Lane::Page, [&, released](Context*) {
        released.wait();
        ++ran;
    });
    for (int i = 0; i < 10; ++i)
        pool->submit(Lane::Page, [&](Context*) { ++ran; });
    // Gives the thread time to take the blocking task before the first stop.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(pool->stopWithin(50ms)) << "a task still runs";
    release.set_value();
    // Once released, the running task ends, so this second call succeeds within its limit.
    EXPECT_TRUE(pool->stopWithin(10s));
    EXPECT_EQ(ran, 1) << "the tasks waiting were dropped";
}

} // namespace
} // namespace qelm::server
