#!/bin/sh
# Builds a static ICU for 64-bit Windows from Debian's source package, for the tests under
# Wine (Wine has no icu.dll; the program itself uses the system's). The result is kept
# outside the repository, keyed by the ICU version, and reused:
# ${APPHUELLE_ICU_CACHE:-~/.cache/app-huelle}/icu-<major>-mingw. Prints that folder.
#
# Only ICU's common library is compiled; the data comes as ICU's own prebuilt archive
# (source/data/in/icudt<major>l.dat), assembled into the symbol that the static packaging
# looks for. So none of ICU's build tools are needed, and the host build that ICU's
# configure asks for when cross-compiling is an empty stand-in.
set -eu
paket=$(dpkg-query -W -f='${Version}' libicu-dev)   # 72.1-3+deb12u1
version=${paket%%-*}
major=${version%%.*}
cache=${APPHUELLE_ICU_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/app-huelle}
ziel="$cache/icu-$major-mingw"
if [ -f "$ziel/.fertig" ]; then
  echo "$ziel"
  exit 0
fi
# Two configures at once (two build folders on one machine) would build into the same
# folder; the second waits for the first and then finds its result.
mkdir -p "$cache"
exec 9>"$cache/icu-$major.lock"
flock 9
if [ -f "$ziel/.fertig" ]; then
  echo "$ziel"
  exit 0
fi
jobs=${JOBS:-8}
[ "$jobs" -le 8 ] || jobs=8
arbeit="$cache/icu-$major-bau"
rm -rf "$arbeit" "$ziel"
mkdir -p "$arbeit/host/config" "$arbeit/cross/lib"
cd "$arbeit"
touch host/config/icucross.mk host/config/icucross.inc
{
  # set -e does not reach into a list whose status is tested, hence the chain.
  { apt-get source -q "icu=$paket" || apt-get source -q icu; } &&
  quelle=$(find "$arbeit" -maxdepth 3 -path '*/source/configure' | head -n 1) &&
  quelle=${quelle%/configure} && [ -n "$quelle" ] &&
  daten="$quelle/data/in/icudt${major}l.dat" && [ -f "$daten" ] &&
  (cd cross && "$quelle/configure" --host=x86_64-w64-mingw32 --with-cross-build="$arbeit/host" \
    --prefix="$ziel" --enable-static --disable-shared --with-data-packaging=static \
    --disable-tests --disable-samples --disable-extras --disable-layoutex --disable-icuio \
    --disable-tools CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix \
    CFLAGS=-O2 CXXFLAGS="-O2 -std=c++17" &&
    make -j"$jobs" -C common && make -C common install) &&
  printf '    .section .rdata,"dr"\n    .globl icudt%s_dat\n    .balign 16\nicudt%s_dat:\n    .incbin "%s"\n' \
    "$major" "$major" "$daten" >icudt.S &&
  x86_64-w64-mingw32-gcc-posix -c icudt.S -o icudt.o &&
  x86_64-w64-mingw32-ar rcs "$ziel/lib/libsicudt.a" icudt.o
} >"$arbeit/log.txt" 2>&1 || {
  tail -n 40 "$arbeit/log.txt" >&2
  echo "icu-windows.sh: the build failed; the whole log is $arbeit/log.txt" >&2
  exit 1
}
echo "$version" >"$ziel/.fertig"
rm -rf "$arbeit"
echo "$ziel"
