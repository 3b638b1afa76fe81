#!/bin/sh
# Renders the README's pictures into docs/images/ with `saverhost render`, on settings written
# through `saverhost defaults write` into a temporary config folder: a still of each module and
# four erase transitions caught in the middle of their run, and a short animation of each module
# (kept under 1 MB each). Seeds and frames are fixed, and the
# render's virtual clock makes every picture the same on every machine.
#   scripts/make-pictures.sh [BUILD_DIR]   (default: build, built first when missing)
set -e
cd "$(dirname "$0")/.."
build="${1:-build}"
[ -x "$build/host/saverhost" ] || ./scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SAVERHOST_SAVERS="$PWD/$build/host/savers"
host() { "$build/host/saverhost" --config-dir "$work/config" "$@"; }
size=640x400
mkdir -p docs/images

# still NAME MODULE FRAME SEED: the picture after FRAME frames, as docs/images/NAME.png.
still() {
  rm -rf "$work/out" && mkdir "$work/out"
  host render "$2" --size "$size" --frames "$(($3 + 1))" --seed "$4" --out "$work/out" >/dev/null
  cp "$work/out/$2-$(printf %06d "$3").png" "docs/images/$1.png"
}

# Crawlgrid: forty ants on 4-pixel cells with a twelve-colour random map; a colony lives 60 s,
# then, after a one-second freeze, an erase transition wipes it.
host defaults write crawlgrid version 1.0.2
for setting in "viewAnt -bool true" "antSize -int 4" "antNumber -int 40" "antsCentered -bool false" \
               "forceDelay -int 60" "freezeDelay -int 1" "colorMode -int 2" "colorNumber -int 12" \
               "torusMode -bool true"; do
  # shellcheck disable=SC2086
  host defaults write crawlgrid $setting
done
still crawlgrid crawlgrid 1799 3
still erase-circle crawlgrid 1959 4
still erase-rotating-square crawlgrid 1879 6
still erase-lines crawlgrid 1879 9
still erase-blocks crawlgrid 1899 2

# animation FILE MODULE FRAMES SEED SIZE: the first FRAMES frames as docs/images/FILE, in the
# format its extension names.
animation() {
  host render "$2" --size "$5" --frames "$3" --seed "$4" --video "docs/images/$1" >/dev/null
}

# Ten seconds of a colony that lives five: it grows, holds, is wiped, and the next one starts.
# Lossless APNG, since the cells' colours are exact.
host defaults write crawlgrid forceDelay -int 5
animation crawlgrid.apng crawlgrid 300 3 320x200

# Astrowhirl with its default settings, ten seconds in.
still astrowhirl astrowhirl 299 1
# Its first ten seconds as a GIF: soft star edges compress far better in a palette.
animation astrowhirl.gif astrowhirl 300 1 256x160
ls -l docs/images
