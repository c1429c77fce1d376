#!/bin/sh
# Installs the Debian packages the project needs; does nothing for those already there.
set -eu
PACKAGES="build-essential cmake ninja-build pkg-config git
libicu-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev libfmt-dev
libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
clang-16 libclang-rt-16-dev clang-format
xvfb xauth xdotool x11-utils imagemagick dbus-x11 at-spi2-core
python3 curl
dpkg-dev lintian desktop-file-utils appstream hicolor-icon-theme
nsis gcc-mingw-w64-x86-64-posix wine wine64"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "installing:$missing"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
