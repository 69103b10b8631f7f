#!/usr/bin/env bash
# Installs every Debian package Korvo needs to build, run and test; does nothing when all are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  clang clang-format
  googletest libgtest-dev libgmock-dev
  libwxgtk3.2-dev libgtk-3-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-base-apps
  gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav
  gstreamer1.0-x gstreamer1.0-gl gstreamer1.0-alsa
  libcurl4-openssl-dev ca-certificates openssl
  iso-codes python3
  xvfb xauth x11-utils imagemagick libxtst-dev libxfixes-dev openbox xdotool
  dbus-daemon libglib2.0-bin wmctrl appstream desktop-file-utils libgdk-pixbuf2.0-bin librsvg2-common librsvg2-bin
  dvdauthor ffmpeg lsdvd libcdio-utils
  libcdio-dev libcue-dev libdvdnav-dev libdvdread-dev libswscale-dev
  libpugixml-dev libsqlite3-dev zlib1g-dev
  libmimalloc-dev
  dpkg-dev file man-db lintian
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
