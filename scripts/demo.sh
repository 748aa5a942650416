#!/usr/bin/env bash
# Builds the game and plays the demo world along its bundled walkthrough.
# Standard output is the transcript alone: the set-up and the build write to
# build/demo-build.log, which is shown only when they fail. Options go to
# `keld play`; files they name are found from the folder it was called in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$root/build"
log="$root/build/demo-build.log"
echo "demo: building keld (the output goes to $log) ..." >&2
if ! (cd "$root" && bash scripts/setup.sh && cmake --preset default && cmake --build --preset default --target keld) \
    >"$log" 2>&1; then
  cat "$log" >&2
  echo "demo: the build failed; its output is above and in $log" >&2
  exit 1
fi
exec "$root/build/default/keld" play "$@"
