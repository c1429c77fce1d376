#!/bin/sh
# Installs the Debian packages of the groups named, all four without a name; does nothing
# for those already there. Each script asks for what it needs:
#   bauen    build and run on Linux (scripts/run.sh); the default preset also configures
#            the tests, so GoogleTest is here
#   tests    style checks, the sanitizer and fuzz builds, the tests under Xvfb
#   windows  the mingw-w64 cross build, Wine, the installer (scripts/paket.sh windows),
#            Chromium as the real engine behind the stand-in's Chromium mode, and ip
#            (iproute2) for the loopback of the network namespace each of those tests makes
#   pakete   the Debian package and its checkers (scripts/paket.sh)
# scripts/test.sh takes all of them.
set -eu
BAUEN="build-essential cmake ninja-build pkg-config python3 curl
nlohmann-json3-dev libgtest-dev
libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
bubblewrap xdg-dbus-proxy hunspell-de-de hunspell-en-us"
# clang-tidy is the 16 one: clang 14 cannot parse libstdc++ 12's <expected>.
TESTS="git clang-16 libclang-rt-16-dev clang-format clang-tidy-16 nodejs
xvfb xauth xdotool x11-utils imagemagick dbus-x11 at-spi2-core"
WINDOWS="g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 nsis chromium iproute2"
# CPack reads the program's type with file(1) before dpkg-shlibdeps.
PAKETE="dpkg-dev file lintian desktop-file-utils appstream hicolor-icon-theme"
PACKAGES=""
for gruppe in ${*:-bauen tests windows pakete}; do
  case "$gruppe" in
    bauen) PACKAGES="$PACKAGES $BAUEN" ;;
    tests) PACKAGES="$PACKAGES $TESTS" ;;
    windows) PACKAGES="$PACKAGES $WINDOWS" ;;
    pakete) PACKAGES="$PACKAGES $PAKETE" ;;
    *)
      echo "usage: scripts/install-deps.sh [bauen] [tests] [windows] [pakete]" >&2
      exit 2
      ;;
  esac
done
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
