#!/usr/bin/env bash
# The README's test command: installs what the project needs, builds, and runs every test.
#   1. a regular build (gcc) and all of its tests, each run up to three times;
#   2. a build with AddressSanitizer + UndefinedBehaviorSanitizer (clang) and all of its
#      tests, plus a short run of every fuzz target over its seed corpus.
# Set ORVELLA_QUICK=1 to run only the first step while developing.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/setup.sh"

jobs="${ORVELLA_JOBS:-2}"
status=0

echo "== regular build"
CC=gcc CXX=g++ "$top/scripts/build.sh" "$top/build"
# Three times over, side by side: a test that depends on its neighbours or on luck shows.
# Each test has its own device root, so tests running at the same time cannot collide.
(cd "$top/build" && ctest --output-on-failure -j "$jobs" --repeat until-fail:3) || status=1

if [ "${ORVELLA_QUICK:-0}" != "1" ]; then
  echo "== sanitizer build"
  CC=clang CXX=clang++ "$top/scripts/build.sh" "$top/build-asan" \
    -DCMAKE_BUILD_TYPE=Debug -DORVELLA_SANITIZE=ON -DORVELLA_FUZZ=ON -DORVELLA_BENCH=OFF
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
  export LSAN_OPTIONS="suppressions=$top/tests/lsan-suppressions.txt"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  (cd "$top/build-asan" && ctest --output-on-failure -j "$jobs") || status=1
  "$top/scripts/fuzz.sh" "$top/build-asan" || status=1
fi

exit $status
