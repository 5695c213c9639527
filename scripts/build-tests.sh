#!/usr/bin/env bash
# Configures and builds the test build (build/test): the program and every
# test under AddressSanitizer and UBSan. scripts/test.sh and
# scripts/stress-tests.sh both build through here, so they test one build.
# clang compiles this code base with these checks in well under half the
# time GCC takes (GCC spends most of it generating the checked code), which
# is what a build from an empty cache on a small machine waits for.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
source scripts/ccache-env.sh
export CC=clang CXX=clang++
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
      -DPVX_SANITIZE=ON -DPVX_TESTS=ON -DPVX_UNITY=ON >/dev/null
cmake --build build/test -j"$(nproc)"
