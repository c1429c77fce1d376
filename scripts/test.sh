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
for stage in $STAGES; do
  echo "=== stage $stage"
  cmake --preset "$stage" >/dev/null
  cmake --build --preset "$stage" -j "$JOBS"
  case "$stage" in
    tsan) ctest --test-dir "build/$stage" --output-on-failure -j "$JOBS" -L threaded ;;
    fuzz) ctest --test-dir "build/$stage" --output-on-failure -j "$JOBS" -L fuzz ;;
    *) ctest --test-dir "build/$stage" --output-on-failure -j "$JOBS" ;;
  esac
done
