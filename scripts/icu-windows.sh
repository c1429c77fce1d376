#!/bin/sh
# Builds a static ICU for 64-bit Windows from Debian's source package, for the tests under
# Wine (Wine has no icu.dll; the program itself uses the system's). ICU's cross build needs
# its own tools built for this machine first. The result is kept outside the repository,
# keyed by the ICU version, and reused: ${APPHUELLE_ICU_CACHE:-~/.cache/app-huelle}/icu-<major>-mingw.
# Prints the folder it made or found.
set -eu
version=$(dpkg-query -W -f='${Version}' libicu-dev | sed 's/-.*//')   # 72.1
major=${version%%.*}
cache=${APPHUELLE_ICU_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/app-huelle}
ziel="$cache/icu-$major-mingw"
if [ -f "$ziel/.fertig" ]; then
  echo "$ziel"
  exit 0
fi
jobs=${JOBS:-8}
[ "$jobs" -le 8 ] || jobs=8
arbeit="$cache/icu-$major-bau"
rm -rf "$arbeit" "$ziel"
mkdir -p "$arbeit"
cd "$arbeit"
{
  # set -e does not reach into a list whose status is tested, hence the chain.
  { apt-get source -q "icu=$(dpkg-query -W -f='${Version}' libicu-dev)" ||
    apt-get source -q icu; } &&
  quelle=$(find "$arbeit" -maxdepth 3 -path '*/source/configure' | head -n 1) &&
  quelle=${quelle%/configure} && [ -n "$quelle" ] &&
  mkdir host cross &&
  (cd host && "$quelle/configure" --disable-tests --disable-samples --disable-extras \
    --disable-layoutex --disable-icuio && make -j"$jobs") &&
  (cd cross && "$quelle/configure" --host=x86_64-w64-mingw32 --with-cross-build="$arbeit/host" \
    --prefix="$ziel" --enable-static --disable-shared --with-data-packaging=static \
    --disable-tests --disable-samples --disable-extras --disable-layoutex --disable-icuio \
    --disable-tools CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix \
    CFLAGS=-O2 CXXFLAGS="-O2 -std=c++17" && make -j"$jobs" &&
    mkdir -p "$ziel/bin" && make install)
} >"$arbeit/log.txt" 2>&1 || {
  tail -n 40 "$arbeit/log.txt" >&2
  echo "icu-windows.sh: the build failed; the whole log is $arbeit/log.txt" >&2
  exit 1
}
echo "$version" >"$ziel/.fertig"
rm -rf "$arbeit"
echo "$ziel"
