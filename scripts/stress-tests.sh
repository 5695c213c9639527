#!/usr/bin/env bash
# Runs the whole test suite N times (default 10) with full parallelism, to
# find tests that pass or fail by timing. Builds first as scripts/test.sh
# does (scripts/build-tests.sh), into the same folder. Each failing run keeps its log in
# build/stress/run-<i>.log; the end prints how many runs were green.
# STRESS_JOBS sets how many tests run at once (default: as many as CI runs,
# scripts/test-jobs.sh).
set -euo pipefail
runs=${1:-10}
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(bash scripts/test-jobs.sh)
bash scripts/build-tests.sh

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build/stress
green=0
for i in $(seq 1 "$runs"); do
  log=build/stress/run-$i.log
  start=$(date +%s)
  if ctest --test-dir build/test --output-on-failure -j"${STRESS_JOBS:-$jobs}" >"$log" 2>&1; then
    green=$((green + 1))
    echo "run $i: green ($(( $(date +%s) - start )) s)"
    rm -f "$log"
  else
    echo "run $i: FAILED ($(( $(date +%s) - start )) s), log in $log:"
    grep -E "^\s*[0-9]+ - |\(Failed\)|\(Timeout\)|\(SEGFAULT\)|\(Subprocess aborted\)" "$log" | sed 's/^/  /'
  fi
done
echo "$green of $runs runs green"
[ "$green" -eq "$runs" ]
