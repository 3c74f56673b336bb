#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests under
# AddressSanitizer + UndefinedBehaviorSanitizer, the end-to-end tests on the
# plain build, and the formatting check.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)

# The sanitizer build holds only the unit tests and what they link; the plain
# build holds the programs, the end-to-end tests and the benchmarks (target
# `all`), so that the benchmarks keep compiling; its unit tests are not built
# a second time.
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
cmake --preset dev >/dev/null
cmake --build build --target all -j "$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
status=0
ctest --test-dir build-asan -L unit --output-on-failure -j "$jobs" || status=1
# The end-to-end tests drive real windows and browsers on a loaded 2-core
# machine: a test that fails is run once more, and fails the command only if
# it fails again (its first failure stays in the output).
ctest --test-dir build -L e2e --output-on-failure -j "$jobs" --repeat until-pass:2 || status=1
scripts/check-format.sh || status=1
exit $status
