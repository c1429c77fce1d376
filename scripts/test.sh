#!/bin/sh
# Installs what is missing, builds and runs every test: the plain build, then the whole
# suite under ASan+UBSan, the threaded tests under TSan, the Windows build with its tests
# under Wine, and each fuzz target for a while.
# STAGES="default asan" limits the stages; FUZZ_SECONDS sets each fuzz target's time.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
STAGES=${STAGES:-"default asan tsan windows fuzz"}
JOBS=${JOBS:-$(nproc)}
export FUZZ_SECONDS=${FUZZ_SECONDS:-60}
# Every stage runs; the script fails at the end if any did. Each stage's time is told at
# the start of the next, so that the run ends with CTest's summary.
fehlgeschlagen=""
vorige=""
for stage in $STAGES; do
  echo "=== stage $stage${vorige:+ ($vorige)}"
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
  if [ "$stage" = windows ]; then
    # The Wine prefixes' servers, kept alive between the tests, end with the stage.
    for prefix in build/windows/wine build/windows/wine-*; do
      [ -d "$prefix" ] && WINEPREFIX="$PWD/$prefix" wineserver -k 2>/dev/null || true
    done
  fi
  vorige="$stage took $(( $(date +%s) - t0 ))s"
done
[ -z "$fehlgeschlagen" ]
