#!/usr/bin/env bash
# Checks that the folders of src/ include only downward (scripts/check_layers.sh),
# then builds Corvane twice (plain, and with the address and undefined-behaviour
# sanitizers) and runs every test in both builds, with warnings as errors.
# Each part runs even when an earlier one fails; the script fails at the end
# when any did.
set -uo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
# shellcheck disable=SC2086
crv_need_deps $crv_build_packages $crv_test_packages || exit 1
jobs=$(nproc)
layers=passed
scripts/check_layers.sh || layers=failed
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
echo "Layer check: $layers."
echo "Plain build: tests $plain. Sanitizer build: tests $sanitizer."
[ "$layers" = passed ] && [ "$plain" = passed ] && [ "$sanitizer" = passed ] || exit 1
echo "All tests passed (plain and sanitizer builds)."
