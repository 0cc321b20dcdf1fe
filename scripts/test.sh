#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first the normal build
# (unit and end-to-end tests; the benchmarks are built but not run), then the unit and
# end-to-end tests built with AddressSanitizer and UndefinedBehaviorSanitizer, the latter
# running that build's own program.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/setup.sh

# Every option the tests need is set, whatever an earlier configure left in the cache (a build
# without tests, say), and a run in which no test was found fails.
test_options=(-DBUILD_TESTING=ON -DSCANSHOW_E2E=ON -DSCANSHOW_WARNINGS_AS_ERRORS=ON)

cmake -S . -B build "${test_options[@]}" -DSCANSHOW_SANITIZE=OFF -DSCANSHOW_BENCH=ON
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure --no-tests=error

cmake -S . -B build-asan "${test_options[@]}" -DSCANSHOW_SANITIZE=ON -DSCANSHOW_BENCH=OFF
cmake --build build-asan -j"$jobs"
# Leaks are checked; those inside the system's GL, X11 and image libraries are suppressed.
ASAN_OPTIONS=detect_leaks=1 \
	LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
	UBSAN_OPTIONS=print_stacktrace=1 \
	ctest --test-dir build-asan -j"$jobs" --output-on-failure --no-tests=error
