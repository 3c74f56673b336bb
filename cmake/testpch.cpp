// The program that owns the test programs' precompiled header: gtest_main's
// main() and no tests of its own.
