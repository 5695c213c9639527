#!/usr/bin/env bash
# Builds Plenavox and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
source scripts/ccache-env.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPVX_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)"
if [ -x build/release/app/pvx ]; then
  exec build/release/app/pvx "$@"
fi
echo "The libraries are built; the program itself (pvx) cannot be started yet: its start-up has not been written."
