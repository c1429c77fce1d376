#!/bin/sh
# Installs what is missing, builds, starts the preview server on 127.0.0.1:8100 and the
# program on it (--adresse lokal); the server stops when the program ends. Further
# arguments go to the program.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh bauen
cmake --preset default >/dev/null
cmake --build --preset default --target feldmark-studio-app-huelle vorschau-server
build/default/vorschau/vorschau-server &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT INT TERM
# Without our server the window would show whatever else answers on the port, or nothing.
tries=0
while :; do
  if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 50 ]; then
    echo "run.sh: the preview server did not start on 127.0.0.1:8100" >&2
    exit 1
  fi
  curl -fs -o /dev/null http://127.0.0.1:8100/ && break
  tries=$((tries + 1))
  sleep 0.1
done
status=0
build/default/src/main/feldmark-studio-app-huelle --adresse lokal "$@" || status=$?
exit "$status"
