#!/usr/bin/env bash
# Builds Corvane and runs it; arguments go to crv.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
crv_need_deps
crv_configure_build build >&2
exec ./build/crv "$@"
