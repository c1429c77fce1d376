#!/bin/sh
# Installs the Debian packages the project needs; does nothing for those already there.
# clang-tidy is the 16 one: clang 14 cannot parse libstdc++ 12's <expected>.
set -eu
PACKAGES="build-essential cmake ninja-build pkg-config git
nlohmann-json3-dev libgtest-dev
libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
clang-16 libclang-rt-16-dev clang-format clang-tidy-16
xvfb xauth xdotool x11-utils imagemagick dbus-x11 at-spi2-core
python3 curl nodejs
g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 dpkg-dev
lintian desktop-file-utils appstream hicolor-icon-theme nsis"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
[ -z "$missing" ] && exit 0
echo "installing:$missing"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
