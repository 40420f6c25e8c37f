#!/usr/bin/env bash
# Installs every Debian package that building, testing and looking at Vemu Study needs.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  libsqlitecpp-dev libsqlite3-dev sqlite3
  nlohmann-json3-dev libzip-dev libssl-dev
  libspdlog-dev libfmt-dev libcli11-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fonts-noto-color-emoji fonts-dejavu-core fonts-wqy-microhei
  xvfb xauth imagemagick poppler-utils desktop-file-utils time zip
  dpkg-dev file lintian appstream man-db python3
  clang-16 libclang-rt-16-dev
  gnugo
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
