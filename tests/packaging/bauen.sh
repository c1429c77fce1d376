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
dpkg-deb --field "$deb" Depends | grep -q 'libwebkit2gtk-4\.1-0' ||
  { echo "bauen.sh: Depends ohne libwebkit2gtk-4.1-0" >&2; exit 1; }
