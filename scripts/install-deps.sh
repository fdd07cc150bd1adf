#!/usr/bin/env bash
# Installs the Debian packages Quillan needs to build and test, when they are missing.
# Runs as root, or through sudo.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config lld
  zlib1g-dev libssl-dev libcairo2-dev libfreetype-dev libfontconfig-dev
  fonts-liberation2 fonts-urw-base35 fonts-dejavu-core
  qpdf poppler-utils
  libjpeg62-turbo-dev libjpeg-turbo-progs poppler-data fonts-noto-cjk
  libtiff-tools libopenjp2-tools jbig2dec
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-qpa-plugins libgl-dev
  desktop-file-utils appstream
  libcups2-dev
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y "${missing[@]}"
