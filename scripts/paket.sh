#!/bin/sh
# Builds the packages into build/<preset>/pakete/:
#   scripts/paket.sh                 the Debian package
#   scripts/paket.sh installieren    the Debian package, then installs it with apt, which
#                                    brings its dependencies
#   scripts/paket.sh windows         the Windows installer (cross build, "windows" preset)
# The test script's "paket" stage builds the Debian package the same way and checks it.
set -eu
cd "$(dirname "$0")/.."
case "${1:-}" in
  windows)
    scripts/install-deps.sh bauen windows
    cmake --preset windows >/dev/null
    # The installer target comes with the Windows program.
    if ! ninja -C build/windows -t targets all | grep -q '^installer:'; then
      echo "paket.sh: the Windows build makes no program yet, so there is no installer" >&2
      exit 1
    fi
    cmake --build --preset windows --target installer
    ls build/windows/pakete/*.exe
    ;;
  "" | installieren)
    scripts/install-deps.sh bauen pakete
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
    ;;
  *)
    echo "usage: scripts/paket.sh [installieren | windows]" >&2
    exit 2
    ;;
esac
