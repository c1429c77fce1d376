#!/bin/sh
# Installs what is missing, checks the style, builds and runs every test: the plain build
# and a Release build (whose optimiser warns where the others don't), then the whole suite
# under ASan+UBSan, the threaded tests under TSan, the Windows build with its tests and its
# installer under Wine, the Debian package (built, checked and started where it unpacks),
# and each fuzz target for a while. A build stage is the CMake workflow preset of its name
# (CMakePresets.json).
# STAGES="default asan" limits the stages; FUZZ_SECONDS sets each fuzz target's time.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh bauen tests windows pakete
STAGES=${STAGES:-"style default release asan tsan windows paket fuzz"}
JOBS=${JOBS:-$(nproc)}
export JOBS FUZZ_SECONDS=${FUZZ_SECONDS:-60}
export CMAKE_BUILD_PARALLEL_LEVEL="$JOBS" CTEST_PARALLEL_LEVEL="$JOBS"
# Every stage runs; the script fails at the end if any did. Each stage's time is told at
# the start of the next, so that the run ends with CTest's summary.
fehlgeschlagen=""
vorige=""
for stage in $STAGES; do
  echo "=== stage $stage${vorige:+ ($vorige)}"
  t0=$(date +%s)
  case "$stage" in
    style) scripts/check-style.sh --all || fehlgeschlagen="$fehlgeschlagen $stage" ;;
    *) cmake --workflow --preset "$stage" || fehlgeschlagen="$fehlgeschlagen $stage" ;;
  esac
  if [ "$stage" = windows ]; then
    # The Wine prefixes' servers, kept alive between the tests, end with the stage.
    for prefix in build/windows/wine build/windows/wine-*; do
      [ -f "$prefix/system.reg" ] && WINEPREFIX="$PWD/$prefix" wineserver -k 2>/dev/null || true
    done
  fi
  vorige="$stage took $(( $(date +%s) - t0 ))s"
done
[ -z "$fehlgeschlagen" ] || echo "failed stages:$fehlgeschlagen"
[ -z "$fehlgeschlagen" ]
