#!/usr/bin/env bash
# Builds Corvane twice (plain, and with the address and undefined-behaviour
# sanitizers) and runs every test in both builds.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
crv_need_deps
jobs=$(nproc)
crv_configure_build build
(cd build && ctest --output-on-failure -j "$jobs")
crv_configure_build build-asan -DCRV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs")
echo "All tests passed (plain and sanitizer builds)."
