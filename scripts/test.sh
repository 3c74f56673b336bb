#!/usr/bin/env bash
# Installs what is missing, builds once, and runs every test: one build under
# AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/: the programs,
# the unit and end-to-end tests, and the benchmarks, which are only compiled
# here), with warnings as errors; then every test on it, two at a time, and
# the formatting check. A test tool that is missing fails the tests that need
# it, naming its Debian package, unless QELM_TESTS_MAY_SKIP=1.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)

cmake --preset asan -DQELM_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build --preset asan -j "$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
status=0
ctest --test-dir build-asan --output-on-failure -j "$jobs" || status=1
scripts/check-format.sh || status=1
exit $status
