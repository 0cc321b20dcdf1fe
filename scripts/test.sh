#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first the normal build
# (unit and end-to-end tests; the benchmarks are built but not run), then the unit and
# end-to-end tests built with AddressSanitizer and UndefinedBehaviorSanitizer, the latter
# running that build's own program.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/setup.sh

cmake -S . -B build -DSCANSHOW_WARNINGS_AS_ERRORS=ON
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure

cmake -S . -B build-asan -DSCANSHOW_WARNINGS_AS_ERRORS=ON -DSCANSHOW_SANITIZE=ON -DSCANSHOW_E2E=ON -DSCANSHOW_BENCH=OFF
cmake --build build-asan -j"$jobs"
# Leaks are checked; those inside the system's GL, X11 and image libraries are suppressed.
ASAN_OPTIONS=detect_leaks=1 \
	LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
	UBSAN_OPTIONS=print_stacktrace=1 \
	ctest --test-dir build-asan -j"$jobs" --output-on-failure
