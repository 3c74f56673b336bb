#include <routines/timedwait.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace qelm::routines {

namespace {

std::int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The wait in whole nanoseconds, rounded up so that the wait is never short.
// Bounded to some thirty years, so that the deadline fits its 64 bits.
std::int64_t waitNanoseconds(double seconds) {
    constexpr double limit = 1e9;
    if (std::isnan(seconds))
        return std::numeric_limits<std::int64_t>::min() / 2; // no wait at all
    return static_cast<std::int64_t>(std::ceil(std::clamp(seconds, -limit, limit) * 1e9));
}

// Runs the thread's events until they are done or the deadline passes,
// sleeping in the event loop while there are none instead of spinning.
void pumpEventsUntil(std::int64_t deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const std::int64_t left = deadline - nowNanoseconds();
    if (left <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds((left + 999'999) / 1'000'000), Qt::PreciseTimer, &loop,
                       [&loop] { loop.quit(); });
    loop.exec();
}

} // namespace

double timedWait(double seconds, bool pumpEvents) {
    const std::int64_t start = nowNanoseconds();
    const std::int64_t deadline = nowNanoseconds() + waitNanoseconds(seconds);
    const bool pump = pumpEvents && QCoreApplication::instance();
    // The current reading starts at 0, so the body runs at least once.
    for (std::int64_t current = 0; deadline > current;) {
        current = nowNanoseconds();
        if (pump)
            pumpEventsUntil(deadline);
        else if (deadline > current)
            std::this_thread::sleep_for(std::chrono::nanoseconds(deadline - current));
    }
    return double(nowNanoseconds() - start) / 1e9;
}

} // namespace qelm::routines
