#!/bin/sh
# Installs the Debian packages the project builds, tests and runs with.
# Only asks apt when something is missing, so repeated runs are quick.
set -e
PACKAGES="cmake g++ pkg-config make
  qt6-base-dev qt6-tools-dev libqt6opengl6-dev qt6-qpa-plugins
  libcairo2-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libglu1-mesa-dev libopengl-dev
  libplist-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-xserver-utils"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing" >&2
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
