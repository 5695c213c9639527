#!/usr/bin/env bash
# Builds the program and every test under AddressSanitizer and UBSan, then runs
# the whole suite headless. Prints the build and test times at the end.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh

jobs=$(bash scripts/test-jobs.sh)
# A source not laid out as .clang-format says fails at once, before the build.
bash scripts/check-format.sh
start=$(date +%s)
bash scripts/build-tests.sh
built=$(date +%s)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
# Every test runs on a headless X display of its own (tests/support/with-display.sh).
ctest --test-dir build/test --output-on-failure -j"$jobs" || status=$?
done=$(date +%s)

echo "build time: $((built - start)) s, test time: $((done - built)) s"
exit $status
