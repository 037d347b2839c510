#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the tests and the program need.
# Does nothing when they are all present.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config
  libtsan2 # ThreadSanitizer runtime of the *_tsan test programs
  qtbase5-dev qtbase5-dev-tools
  libqwt-qt5-dev libfftw3-dev
  qttranslations5-l10n # Qt's own texts in Russian (qtbase_ru.qm)
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth
  # the screen-reader test: a private session bus, the AT-SPI bus and its C library
  dbus-daemon dbus-bin at-spi2-core libatspi2.0-dev
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
