#!/usr/bin/env bash
# Runs every fuzz target of a build made with -DORVELLA_FUZZ=ON for a short while, starting
# from its seed corpus, and fails on the first finding. The random seed is fixed (override
# with ORVELLA_FUZZ_SEED) so that a run on a fresh build explores the same inputs each time
# and a finding can be reproduced.
#   scripts/fuzz.sh BUILD_DIR [SECONDS]
set -euo pipefail
dir="$1"
seconds="${2:-${ORVELLA_FUZZ_SECONDS:-20}}"
seed="${ORVELLA_FUZZ_SEED:-1}"
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$top/tests/lsan-suppressions.txt}"
list="$dir/fuzzers.txt"
[ -f "$list" ] || { echo "fuzz: no fuzz targets built"; exit 0; }

status=0
ran=0
while IFS='|' read -r target corpus; do
  [ -n "$target" ] || continue
  work="$dir/fuzz-work/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  seeds=()
  [ -n "$corpus" ] && [ -d "$corpus" ] && seeds+=("$corpus")
  echo "fuzz: $target for ${seconds}s"
  if ! "$dir/fuzz/bin/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -seed="$seed" \
      -artifact_prefix="$work/artifacts/" -print_final_stats=0 \
      "$work/corpus" "${seeds[@]}" >"$work/log.txt" 2>&1; then
    echo "fuzz: $target FAILED — see $work/log.txt"
    tail -n 40 "$work/log.txt"
    status=1
  fi
  ran=$((ran + 1))
done <"$list"
echo "fuzz: $ran targets run"
exit $status
