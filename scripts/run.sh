#!/usr/bin/env bash
# Builds Plenavox and starts it; arguments go to the program (see
# "pvx --help").
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
source scripts/ccache-env.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPVX_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)"
exec build/release/app/pvx "$@"
