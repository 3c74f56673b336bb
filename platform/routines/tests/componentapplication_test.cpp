// The application a component library makes for a caller without one keeps
// the library loaded: its lock count goes up once, and only when it was made here.

#include <routines/componentapplication.h>

#include <com/module.h>
#include <desktop/screen.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

using qelm::com::Module;
using qelm::routines::ensureComponentApplication;

// Each case runs in a child process of its own, so that it starts without an
// application; the child's exit code tells the first check that failed.
int checkMadeHere() {
    const long before = Module::lockCount();
    if (!ensureComponentApplication() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 1;
    if (Module::lockCount() != before + 1)
        return 2;
    if (!ensureComponentApplication() || Module::lockCount() != before + 1)
        return 3; // asked again: the lock is taken only once
    return 0;
}

int checkCallersOwn() {
    if (!qelm::desktop::ensureApplication())
        return 1;
    const long before = Module::lockCount();
    if (!ensureComponentApplication() || Module::lockCount() != before)
        return 2;
    return 0;
}

TEST(ComponentApplicationTest, MadeHereItLocksTheLibraryOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(checkMadeHere()), ::testing::ExitedWithCode(0), "");
}

TEST(ComponentApplicationTest, TheCallersOwnApplicationTakesNoLock) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(checkCallersOwn()), ::testing::ExitedWithCode(0), "");
}

} // namespace
