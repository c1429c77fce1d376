#!/bin/sh
# Builds the Debian package from the build folder $1 and unpacks it into the fresh folder $2,
# where the other package tests find it.
set -eu
bau=$1
wurzel=$2
rm -rf "$bau/pakete" "$wurzel"
cpack --config "$bau/CPackConfig.cmake" -B "$bau/pakete"
deb=$(ls "$bau"/pakete/*.deb)
dpkg-deb -x "$deb" "$wurzel"
dpkg-deb --info "$deb"
ls -l "$deb"
# A package whose dependencies were not found would install and then fail to start.
# The engine's sandbox runs its web processes through two programs no library names.
for paket in 'libwebkit2gtk-4\.1-0' bubblewrap xdg-dbus-proxy; do
  dpkg-deb --field "$deb" Depends | grep -q "$paket" ||
    { echo "bauen.sh: Depends ohne $paket" >&2; exit 1; }
done
for paket in hunspell-de-de hunspell-en-us; do
  dpkg-deb --field "$deb" Recommends | grep -q "$paket" ||
    { echo "bauen.sh: Recommends ohne $paket" >&2; exit 1; }
done
