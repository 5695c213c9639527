#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs them.
#   scripts/fuzz.sh <reader|all> <seconds> [libFuzzer options...]
# Each target starts from its seed corpus (tests/fuzz/corpus/<reader>/) and
# grows a scratch corpus in build/fuzz/corpus/<reader>/; an input that crashes
# is saved in build/fuzz/crashes/<reader>/. Add it to the seed corpus with the
# fix, so that the test build replays it from then on. FUZZ_JOBS=N runs that
# many targets of "all" at once (default 1: the machine is shared).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
if [ $# -lt 2 ]; then
  echo "usage: $0 <reader|all> <seconds> [libFuzzer options...]" >&2
  echo "readers: $(cd tests/fuzz && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//' | tr '\n' ' ')" >&2
  exit 2
fi
which=$1
seconds=$2
shift 2
bash scripts/install-deps.sh
source scripts/ccache-env.sh

if [ "$which" = all ]; then
  readers=$(cd tests/fuzz && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//')
else
  [ -f "tests/fuzz/fuzz_$which.cpp" ] || { echo "no fuzz target tests/fuzz/fuzz_$which.cpp" >&2; exit 2; }
  readers=$which
fi

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DPVX_FUZZ=ON >/dev/null
targets=()
for r in $readers; do targets+=("fuzz_$r"); done
cmake --build "$build" -j"${BUILD_JOBS:-3}" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=0

run_one() {
  local r=$1
  shift
  local corpus=$build/corpus/$r crashes=$build/crashes/$r
  mkdir -p "$corpus" "$crashes"
  local dict=()
  [ -f "tests/fuzz/$r.dict" ] && dict=(-dict="tests/fuzz/$r.dict")
  # Readers over libraries without frame pointers record whole stacks, so
  # that the leak rules naming those libraries' frames apply.
  local leak=$LSAN_OPTIONS
  grep -q "pvx_add_fuzz_target($r WHOLE_STACKS" tests/fuzz/CMakeLists.txt && leak=$leak:fast_unwind_on_malloc=0
  local start=$(date +%s) status=0
  LSAN_OPTIONS=$leak "$build/tests/fuzz/fuzz_$r" -max_total_time="$seconds" -artifact_prefix="$crashes/" \
    -print_final_stats=1 "${dict[@]}" "$@" "$corpus" "tests/fuzz/corpus/$r" \
    >"$build/fuzz_$r.log" 2>&1 || status=$?
  local ran=$(( $(date +%s) - start ))
  local execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz_$r.log" | grep -o '[0-9]*$' || true)
  if [ $status -eq 0 ]; then
    echo "$r: ran ${ran} s, ${execs:-?} inputs, scratch corpus $(ls "$corpus" | wc -l) files, no crash"
  else
    echo "$r: FAILED after ${ran} s (status $status); log $build/fuzz_$r.log; inputs in $crashes/"
  fi
  return $status
}

failed=0
pids=()
jobs=${FUZZ_JOBS:-1}
for r in $readers; do
  run_one "$r" "$@" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
if [ $failed -ne 0 ]; then
  echo "A target crashed: reproduce with build/fuzz/tests/fuzz/fuzz_<reader> <input> (or the test build's"
  echo "fuzz_<reader>, which replays files), fix it, and copy the input into tests/fuzz/corpus/<reader>/."
fi
exit $failed
