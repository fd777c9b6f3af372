#!/bin/sh
# The committed link seeds must be what the generator writes today.
#   check_link_seeds.sh GENERATOR COMMITTED_DIR SCRATCH_DIR
set -eu
gen=$1 committed=$2 fresh=$3
rm -rf "$fresh"
"$gen" "$fresh"
if ! diff -r "$committed" "$fresh"; then
  echo "The committed seeds differ from what the generator writes now; write them again:"
  echo "  $gen $committed"
  exit 1
fi
