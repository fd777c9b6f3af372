#!/usr/bin/env bash
# Builds Corvane and runs it: with no arguments the two-computer demo,
# otherwise one Corvane with those arguments.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
crv_need_deps
crv_configure_build build >&2
# With no arguments: the two-computer demo.
[ $# -eq 0 ] && exec scripts/demo.sh "$PWD/build/crv"
exec ./build/crv "$@"
