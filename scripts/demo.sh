#!/usr/bin/env bash
# Builds the game and plays the demo world along its bundled walkthrough.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target keld
exec build/default/keld play "$@"
