#!/usr/bin/env bash
# Configures and builds one out-of-tree build folder.
#   scripts/build.sh [DIR] [extra cmake arguments...]
# DIR defaults to build/. Re-running only rebuilds what changed.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$top/build}"
shift || true
jobs="${ORVELLA_JOBS:-2}"

if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$top" -B "$dir" -G Ninja "$@"
else
  # Re-run configuration so that new folders and options are picked up.
  cmake -S "$top" -B "$dir" "$@" >/dev/null
fi
cmake --build "$dir" -j "$jobs"
