#!/usr/bin/env bash
# Runs the whole test suite N times (default 10) with full parallelism, to
# find tests that pass or fail by timing. Builds first as scripts/test.sh
# does (scripts/build-tests.sh), into the same folder. Each failing run keeps its log in
# build/stress/run-<i>.log; the end prints how many runs were green.
# STRESS_JOBS sets how many tests run at once (default: as many as CI runs,
# scripts/test-jobs.sh).
#
# --beside-compile: the runs share the machine with a parallel compile of the
# program (build/stress-load, the compiler cache off, one job a core, cleaned
# and started again until the runs end), as a developer's machine or a shared
# CI host is while the suite runs there.
#
#   bash scripts/stress-tests.sh [--beside-compile] [N]
set -euo pipefail
beside_compile=0
if [ "${1:-}" = "--beside-compile" ]; then
  beside_compile=1
  shift
fi
runs=${1:-10}
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(bash scripts/test-jobs.sh)
bash scripts/build-tests.sh

if [ "$beside_compile" = 1 ]; then
  cmake -S . -B build/stress-load -G Ninja -DCMAKE_BUILD_TYPE=Release -DPVX_TESTS=OFF >/dev/null
  # A session of its own, so that the compile and everything it started end
  # with the script.
  setsid bash -c 'export CCACHE_DISABLE=1
    while :; do
      cmake --build build/stress-load --target clean >/dev/null 2>&1
      cmake --build build/stress-load -j"$(nproc)" >/dev/null 2>&1
    done' &
  load=$!
  trap 'kill -TERM -- "-$load" 2>/dev/null || true' EXIT
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build/stress
green=0
for i in $(seq 1 "$runs"); do
  log=build/stress/run-$i.log
  start=$(date +%s)
  load_now=$(cut -d' ' -f1 /proc/loadavg)
  if ctest --test-dir build/test --output-on-failure -j"${STRESS_JOBS:-$jobs}" >"$log" 2>&1; then
    green=$((green + 1))
    echo "run $i: green ($(( $(date +%s) - start )) s, load at start $load_now, at end $(cut -d' ' -f1 /proc/loadavg))"
    rm -f "$log"
  else
    echo "run $i: FAILED ($(( $(date +%s) - start )) s, load at start $load_now), log in $log:"
    grep -E "^\s*[0-9]+ - |\(Failed\)|\(Timeout\)|\(SEGFAULT\)|\(Subprocess aborted\)" "$log" | sed 's/^/  /'
  fi
done
echo "$green of $runs runs green"
[ "$green" -eq "$runs" ]
