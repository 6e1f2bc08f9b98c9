#!/usr/bin/env bash
# Renders every screen through the headless host at 480x800 and collects the pictures in
# docs/screens/. The screen tests draw each screen with real content from a local
# orvella-service (real sign-in, station list, tracks, covers, info pages, store pages)
# and write what they drew to the build's test output; this script runs them and keeps
# the pictures worth showing.
#   scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$top/build}"
"$top/scripts/setup.sh"
CC="${CC:-gcc}" CXX="${CXX:-g++}" "$top/scripts/build.sh" "$build"

shots="$build/test-output/screenshots"
mkdir -p "$shots"
rm -f "$shots"/*.png
# Every test under tests/ui draws screens: the framework's message and intro screens and
# one program per screen.
(cd "$build/tests/ui" && ctest -j "${ORVELLA_JOBS:-2}" --output-on-failure >/dev/null) || {
  echo "screenshots: a screen test failed; run ctest in $build/tests/ui to see which" >&2
  exit 1
}

out="$top/docs/screens"
mkdir -p "$out"
keep=(
  intro message-progress message-buttons
  sign-in-typed create-account-filled update-mandatory update-optional eula
  now-playing-basic-session now-playing-plus ban
  categories stations search-results
  track-info-lyrics track-info-review track-info-biography
  settings-tier-4 settings-tier-10 store-offers store-subscription
)
missing=0
for name in "${keep[@]}"; do
  if [ -f "$shots/$name.png" ]; then
    cp "$shots/$name.png" "$out/$name.png"
  else
    echo "screenshots: $name.png was not drawn" >&2
    missing=1
  fi
done
echo "screenshots: $(ls "$out" | wc -l) pictures in $out"
exit $missing
