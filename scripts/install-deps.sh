#!/bin/sh
# Installs the Debian packages the project needs: what building and running take, and with
# --test also what the test suite and the benchmarks take.
# Only asks apt when something is missing, so repeated runs are quick.
set -e
PACKAGES="cmake g++ pkg-config make
  qt6-base-dev qt6-tools-dev libqt6opengl6-dev qt6-qpa-plugins qt6-wayland
  libcairo2-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libglu1-mesa-dev libopengl-dev
  libplist-dev libx11-dev libxext-dev libxss-dev libxrandr-dev libcurl4-openssl-dev
  libavcodec-dev libavformat-dev libswscale-dev libavutil-dev libdeflate-dev
  libwayland-dev wayland-protocols plasma-wayland-protocols"
TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev libxcb-shm0-dev
  xvfb xauth xdotool x11-utils x11-xserver-utils libxtst-dev
  weston dbus python3-gi gir1.2-glib-2.0 libglib2.0-bin xsecurelock python3-dbusmock openbox
  clang libclang-rt-14-dev zlib1g-dev ffmpeg desktop-file-utils appstream lintian dpkg-dev file openssl mount
  sway swaybg swaylock grim wtype kwin-wayland libkf5screen-bin mutter util-linux
  pipewire wireplumber gstreamer1.0-pipewire gstreamer1.0-tools gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good"
case "$1" in
  --test) PACKAGES="$PACKAGES $TEST_PACKAGES" ;;
  "") ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing" >&2
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=600 $missing
