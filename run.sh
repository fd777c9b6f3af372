#!/usr/bin/env bash
# Builds Corvane and runs it: with no arguments the two-computer demo,
# otherwise one Corvane with those arguments.
set -euo pipefail
cd "$(dirname "$0")"
usage() {
  cat <<'TEXT'
Usage: ./run.sh            build Corvane and run the two-computer demo (needs tmux)
       ./run.sh ARGS...    build Corvane and run one crv with ARGS
       ./run.sh -h|--help  this text and crv's own options
The program is build/crv; ./test.sh builds and runs the tests.
TEXT
}
. scripts/deps.sh
if [ "${1:-}" = -h ] || [ "${1:-}" = --help ]; then
  usage
  echo
fi
packages=$crv_build_packages
[ $# -eq 0 ] && packages="$packages $crv_demo_packages"
# shellcheck disable=SC2086
crv_need_deps $packages
# Only the program: the tests and the fuzz targets are ./test.sh's.
CRV_QUIET=1 crv_configure_build build --target crv
# With no arguments: the two-computer demo.
[ $# -eq 0 ] && exec scripts/demo.sh "$PWD/build/crv"
exec ./build/crv "$@"
