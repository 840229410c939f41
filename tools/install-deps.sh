#!/bin/sh
# Installs the Debian packages that building, running and testing need.
# Safe to run again: it asks apt only when something is missing.
set -e
PACKAGES="build-essential cmake pkg-config git lld
  qt6-base-dev libqt6network6 qt6-qpa-plugins libgl-dev
  libsdl2-dev libsdl2-mixer-dev libsodium-dev libxcb-randr0-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb openbox
  fonts-wine fonts-dejavu-core"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
