#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs each one; every benchmark
# times our code and the standard tool in the same run and prints the ratio.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
source scripts/ccache-env.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPVX_TESTS=OFF -DPVX_BENCH=ON >/dev/null
cmake --build build/bench -j"$(nproc)"
work=${PVX_BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/pvx-bench.XXXXXX")}
trap 'rm -rf "$work"' EXIT
for b in build/bench/bench/bench_*; do
  [ -x "$b" ] && "$b" "$work"
done
