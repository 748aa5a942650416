#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing. With
# --clang, also clang for the clang build; with --fuzz, clang and its
# sanitizer and fuzzer run-time libraries.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libglm-dev nlohmann-json3-dev libgtest-dev libbenchmark-dev libedit-dev)
if [ "${1:-}" = "--clang" ]; then packages+=(clang); fi
if [ "${1:-}" = "--fuzz" ]; then packages+=(clang libclang-rt-14-dev); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
