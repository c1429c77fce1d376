#!/bin/sh
# Installs what is missing, builds, starts the preview server on 127.0.0.1:8100 and the
# program on it (--adresse lokal); the server stops when the program ends. Further
# arguments go to the program.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target feldmark-studio-app-huelle vorschau-server
build/default/vorschau/vorschau-server &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT INT TERM
status=0
build/default/src/main/feldmark-studio-app-huelle --adresse lokal "$@" || status=$?
exit "$status"
