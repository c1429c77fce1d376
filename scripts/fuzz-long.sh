#!/bin/sh
# Longer fuzzing for a developer: builds the fuzz preset and runs each target (or those
# named, e.g. `scripts/fuzz-long.sh url_fuzz`) for FUZZ_SECONDS (default 1800) with
# FUZZ_FORKS worker processes (default half the cores). The corpus grows in
# build/fuzz/fuzz/corpus-<name>; a finding is written to build/fuzz/fuzz/ and stops the run.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh bauen tests
SECONDS_EACH=${FUZZ_SECONDS:-1800}
FORKS=${FUZZ_FORKS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
TARGETS=${*:-$(cd fuzz && ls ./*_fuzz.cpp | sed 's|^\./||; s|\.cpp$||')}
for t in $TARGETS; do
  seeds=fuzz/seeds/${t%_fuzz}
  corpus=build/fuzz/fuzz/corpus-$t
  mkdir -p "$corpus"
  echo "=== $t for ${SECONDS_EACH}s, $FORKS workers"
  (cd build/fuzz/fuzz && ./"$t" -fork="$FORKS" -max_total_time="$SECONDS_EACH" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 "../../../$corpus" "../../../$seeds")
done
