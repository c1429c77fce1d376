#!/bin/sh
# Builds the Debian package into build/paket/pakete/; with "installieren" also installs it
# with apt, which brings its dependencies. The test script's "paket" stage builds the same
# package and checks it.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset paket >/dev/null
cmake --build --preset paket --target feldmark-studio-app-huelle shell_gtk_web_extension \
  desktop_integration
rm -rf build/paket/pakete
cpack --config build/paket/CPackConfig.cmake -B build/paket/pakete >/dev/null
deb=$(ls build/paket/pakete/*.deb)
echo "$deb"
if [ "${1:-}" = installieren ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get install -y "./$deb"
fi
