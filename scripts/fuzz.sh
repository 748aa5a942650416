#!/usr/bin/env bash
# Builds the save-file reader's fuzzer with clang and runs it on the corpus of
# real save files for the given number of seconds (60 unless told).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
bash scripts/setup.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target save_reader_fuzz
work=$(mktemp -d)
cp -r fuzz/corpus/save/. "$work/"
build/fuzz/save_reader_fuzz -max_total_time="$seconds" -timeout=10 "$work"
rm -rf "$work"
