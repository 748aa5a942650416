#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer, printing the
# file and line of each such include. The layers, lowest first:
#   platform < frame < progress < areas, scenery < app
# areas and scenery stand beside each other: neither includes the other.
# Usage: scripts/check_layers.sh [source root]   (default: src/ of this checkout)
#        scripts/check_layers.sh --self-check     (proves a backward include is caught)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

rank() {
    case "$1" in
        platform) echo 0 ;;
        frame) echo 1 ;;
        progress) echo 2 ;;
        areas | scenery) echo 3 ;;
        app) echo 4 ;;
        *) echo -1 ;;
    esac
}

check() {
    local root="$1" bad=0 file line text layer target
    while IFS= read -r hit; do
        file="${hit%%:*}"
        line="${hit#*:}"
        line="${line%%:*}"
        text="${hit#*:*:}"
        layer="${file#"$root"/}"
        layer="${layer%%/*}"
        target="$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")"
        [[ "$target" == "$text" ]] && continue  # a header beside the file, or not a layer path
        local from to
        from="$(rank "$layer")"
        to="$(rank "$target")"
        ((from < 0 || to < 0)) && continue
        if ((to > from)) || { ((to == from)) && [[ "$target" != "$layer" ]]; }; then
            echo "$file:$line: $layer includes the higher layer $target: ${text#"${text%%[![:space:]]*}"}"
            bad=1
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root" --include='*.h' --include='*.cpp' || true)
    return "$bad"
}

if [[ "${1:-}" == "--self-check" ]]; then
    tmp="$(mktemp -d)"
    trap 'rm -rf "$tmp"' EXIT
    mkdir -p "$tmp/frame" "$tmp/progress" "$tmp/areas" "$tmp/scenery"
    printf '#include "platform/log.h"\n#include "frame/lower.h"\n' >"$tmp/progress/fine.cpp"
    printf '#include "frame/game_controller.h"\n#include "scenery/sky.h"\n' >"$tmp/areas/beside.cpp"
    printf '#include "frame/a.h"\n  #include "progress/save/keld_save_manager.h"\n' >"$tmp/frame/backward.cpp"
    if out="$(check "$tmp")"; then
        echo "check_layers self-check: a backward include was not caught" >&2
        exit 1
    fi
    expected=("$tmp/frame/backward.cpp:2: frame includes the higher layer progress" "$tmp/areas/beside.cpp:2: areas includes the higher layer scenery")
    for e in "${expected[@]}"; do
        grep -qF "$e" <<<"$out" || { echo "check_layers self-check: missing '$e' in:"$'\n'"$out" >&2; exit 1; }
    done
    if grep -q "fine.cpp" <<<"$out"; then
        echo "check_layers self-check: an allowed include was reported:"$'\n'"$out" >&2
        exit 1
    fi
    echo "check_layers self-check: backward includes are caught"
    exit 0
fi

if [[ -n "${1:-}" ]]; then
    root="${1%/}"
else
    cd "$here/.."
    root=src
fi
if check "$root"; then
    echo "check_layers: every include points down"
else
    exit 1
fi
