#!/bin/sh
# Renders the icon's PNG sizes from packaging/icons/saverhost.svg (after changing the drawing).
# Needs rsvg-convert (Debian package librsvg2-bin); the PNG files are kept in the repository so
# that building needs no SVG renderer.
set -eu
cd "$(dirname "$0")/.."
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" packaging/icons/saverhost.svg -o "packaging/icons/saverhost-$size.png"
done
