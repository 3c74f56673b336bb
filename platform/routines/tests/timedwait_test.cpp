// The timed wait: never shorter than asked, the thread's events running
// throughout when asked for and not at all otherwise.

#include <routines/timedwait.h>

#include <desktop/screen.h>

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>

namespace {

using qelm::routines::timedWait;

struct WaitCase {
    const char* label;
    double seconds;
    bool pumpEvents;
    // Whether an event posted before the wait has run by its end.
    bool eventRuns;
};

// Test names and failures show the case by its label.
void PrintTo(const WaitCase& c, std::ostream* out) {
    *out << c.label;
}

const WaitCase kWaitCases[] = {
    {"WaitWithEvents", 0.2, true, true},
    {"WaitWithoutEvents", 0.05, false, false},
    // The clock is read once, so events are pumped once even for no wait.
    {"NoWaitWithEvents", 0, true, true},
    {"NoWaitWithoutEvents", 0, false, false},
    {"NegativeWithoutEvents", -5, false, false},
};

class TimedWaitTest : public ::testing::TestWithParam<WaitCase> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(qelm::desktop::ensureApplication()); }
    // Events left over from a case run before the next one starts.
    void TearDown() override { QCoreApplication::processEvents(); }
};

TEST_P(TimedWaitTest, WaitsAtLeastTheTimeAskedAndRunsEventsOnlyWhenAsked) {
    const WaitCase& c = GetParam();
    bool posted = false;
    QTimer::singleShot(0, [&posted] { posted = true; });
    const double took = timedWait(c.seconds, c.pumpEvents);
    EXPECT_GE(took, c.seconds);
    // Generous: only a wait that went on far past its time fails it.
    EXPECT_LT(took, std::max(c.seconds, 0.0) + 1.0);
    EXPECT_EQ(posted, c.eventRuns);
    QCoreApplication::processEvents();
    EXPECT_TRUE(posted);
}

INSTANTIATE_TEST_SUITE_P(Waits, TimedWaitTest, ::testing::ValuesIn(kWaitCases),
                         [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.label); });

TEST_F(TimedWaitTest, EventsRunThroughoutTheWaitAndTheWaitGoesOnAfterwards) {
    int fired = 0;
    QTimer::singleShot(50, [&fired] { ++fired; });
    QTimer::singleShot(150, [&fired] { ++fired; });
    EXPECT_GE(timedWait(0.3, true), 0.3);
    EXPECT_EQ(fired, 2);
}

TEST_F(TimedWaitTest, ATimeThatIsNoNumberOrTooLargeNeverOverflowsTheDeadline) {
    EXPECT_LT(timedWait(std::nan(""), true), 1.0);
    EXPECT_LT(timedWait(-std::numeric_limits<double>::infinity(), false), 1.0);
    EXPECT_LT(timedWait(-1e300, true), 1.0);
}

// Without a Qt application there is nothing to pump, and the wait still lasts.
// Run in a child process of its own, which has no application.
TEST(TimedWaitWithoutApplicationTest, WaitsWithoutPumping) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool noApplication = QCoreApplication::instance() == nullptr;
            const bool waited = timedWait(0.05, true) >= 0.05;
            std::exit(noApplication && waited ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
