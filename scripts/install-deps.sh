#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing
# VelmoraQX needs. Safe to run again: apt-get skips what is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  qt6-multimedia-dev
  qt6-webengine-dev qt6-webengine-dev-tools qt6-declarative-dev
  qt6-qpa-plugins qt6-wayland qt6-translations-l10n
  libsqlite3-dev sqlite3
  libsodium-dev libssl-dev
  libhunspell-dev hunspell-de-de
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  libcap2-bin
  xvfb xauth x11-utils imagemagick xdotool openbox weston
  desktop-file-utils appstream-util dpkg-dev dbus
  fontconfig fonts-dejavu-core fonts-liberation
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "All packages present."
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
