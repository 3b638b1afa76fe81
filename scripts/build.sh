#!/bin/sh
# scripts/build.sh BUILD_DIR [cmake options...]: configures and builds one build tree.
set -e
dir="$1"; shift
cmake -S "$(dirname "$0")/.." -B "$dir" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
