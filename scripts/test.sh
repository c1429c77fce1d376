#!/bin/sh
# Installs what is missing, builds and runs every test: the plain build, then the whole
# suite under ASan+UBSan, the threaded tests under TSan, and each fuzz target for a while.
# STAGES="default asan" limits the stages; FUZZ_SECONDS sets each fuzz target's time.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
STAGES=${STAGES:-"default asan tsan fuzz"}
JOBS=${JOBS:-$(nproc)}
export FUZZ_SECONDS=${FUZZ_SECONDS:-60}
# Every stage runs; the script fails at the end if any did, after the stage times.
beginn=$(date +%s)
zeiten=""
fehlgeschlagen=""
for stage in $STAGES; do
  echo "=== stage $stage"
  t0=$(date +%s)
  cmake --preset "$stage" >/dev/null
  cmake --build --preset "$stage" -j "$JOBS"
  case "$stage" in
    tsan) auswahl="-L threaded" ;;
    fuzz) auswahl="-L fuzz" ;;
    *) auswahl="" ;;
  esac
  # shellcheck disable=SC2086
  ctest --test-dir "build/$stage" --output-on-failure -j "$JOBS" $auswahl ||
    fehlgeschlagen="$fehlgeschlagen $stage"
  zeiten="$zeiten $stage=$(( $(date +%s) - t0 ))s"
done
echo "=== stage times:$zeiten, total $(( $(date +%s) - beginn ))s"
if [ -n "$fehlgeschlagen" ]; then
  echo "=== failed stages:$fehlgeschlagen"
  exit 1
fi
