#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests use.
# Only what is missing is installed; nothing is asked.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git ca-certificates clang-format
  qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libgl1-mesa-dev qt6-translations-l10n
  libcurl4-openssl-dev libssl-dev openssl libzip-dev libhunspell-dev hunspell-pt-br
  libzint-dev libpodofo-dev libxmlsec1-dev xmlsec1 libxml2-dev libxlsxwriter-dev
  libp11-kit-dev p11-kit-modules softhsm2 libnss3-tools
  libsqlite3-dev sqlite3 libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsimdjson-dev
  xvfb xauth poppler-utils qpdf fonts-dejavu-core fonts-liberation2 zbar-tools
  libreoffice-writer-nogui
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
