#!/usr/bin/env bash
# Builds Corvane twice (plain, and with the address and undefined-behaviour
# sanitizers) and runs every test in both builds, with warnings as errors.
# The sanitizer build runs even when the plain one fails; the script fails
# at the end when either did.
set -uo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
# shellcheck disable=SC2086
crv_need_deps $crv_build_packages $crv_test_packages || exit 1
jobs=$(nproc)
plain=passed
sanitizer=passed
if crv_configure_build build -DCRV_WERROR=ON; then
  (cd build && ctest --output-on-failure -j "$jobs") || plain=failed
else
  plain="failed to build"
fi
if crv_configure_build build-asan -DCRV_WERROR=ON -DCRV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug; then
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs") ||
    sanitizer=failed
else
  sanitizer="failed to build"
fi
echo "Plain build: tests $plain. Sanitizer build: tests $sanitizer."
[ "$plain" = passed ] && [ "$sanitizer" = passed ] || exit 1
echo "All tests passed (plain and sanitizer builds)."
