#!/bin/sh
# Installs what is missing, builds, and runs Crawlgrid in a window. With no display, renders a
# short animation to PNG files instead and says where they are.
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh
# Only the program and the bundles: a run needs no tests (and no test packages to configure).
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSAVER_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target saverhost Crawlgrid Astrowhirl
module="${1:-crawlgrid}"
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
  exec ./build/host/saverhost run "$module" --window
fi
out="$PWD/build/render-$module"
mkdir -p "$out"
./build/host/saverhost render "$module" --size 640x400 --frames 300 --every 30 --out "$out" >/dev/null
echo "No display: rendered $module to $out"
