#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs each one; every benchmark
# times our code and the standard tool in the same run and prints the ratio.
# Arguments name the benchmarks to run (e.g. bench_copy); none runs them all.
# PVX_BENCH_CPUS pins every run to those processors (taskset, e.g. "13-14"),
# and PVX_BENCH_SETS runs each benchmark that many times, each set headed by
# the machine's uptime and load, so that a figure is read as the median of
# sets rather than from one run on a machine that others share.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
source scripts/ccache-env.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPVX_TESTS=OFF -DPVX_BENCH=ON >/dev/null
cmake --build build/bench -j"$(nproc)"
work=${PVX_BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/pvx-bench.XXXXXX")}
trap 'rm -rf "$work"' EXIT
pin=()
[ -n "${PVX_BENCH_CPUS:-}" ] && pin=(taskset -c "$PVX_BENCH_CPUS")
sets=${PVX_BENCH_SETS:-1}
for set in $(seq 1 "$sets"); do
  [ "$sets" -gt 1 ] && echo "set $set of $sets: $(uptime)"
  for b in build/bench/bench/bench_*; do
    name=$(basename "$b")
    if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
    [ -x "$b" ] && "${pin[@]}" "$b" "$work"
  done
done
