#!/bin/sh
# clang-format and clang-tidy (.clang-format, .clang-tidy) over the C and C++ files in git.
#   scripts/check-style.sh          the files changed against main, committed or not: quick,
#                                   meant for before a commit
#   scripts/check-style.sh --all    every file (scripts/test.sh's style stage)
#   scripts/check-style.sh FILE...  these files
# A header is tidied through the files that include it. Fails on any drift or finding;
# `clang-format -i FILE` mends the layout. JOBS sets the parallel clang-tidy runs.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh bauen tests
JOBS=${JOBS:-$(nproc)}
TIDY=${TIDY:-clang-tidy-16}
FORMAT=${FORMAT:-clang-format}

quelle='\.(cpp|h|c)$'
if [ "${1:-}" = "--all" ]; then
  dateien=$(git ls-files | grep -E "$quelle" || true)
elif [ $# -gt 0 ]; then
  dateien=$(printf '%s\n' "$@")
elif basis=$(git merge-base HEAD main 2>/dev/null); then
  dateien=$( (git diff --name-only --diff-filter=d "$basis"; git ls-files --others --exclude-standard) |
    grep -E "$quelle" | sort -u || true)
else
  dateien=$(git ls-files | grep -E "$quelle" || true)
fi
if [ -z "$dateien" ]; then
  echo "style: no C or C++ file to check"
  exit 0
fi

fehler=0
# shellcheck disable=SC2086
if ! $FORMAT --dry-run --Werror $dateien; then
  echo "style: layout differs from .clang-format (clang-format -i on the files above)"
  fehler=1
fi

# The compile commands of a clang 16 build, configured but never built: the embedded page
# scripts are generated at configure time, which is all that clang-tidy needs.
mkdir -p build
cmake -S . -B build/tidy -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-16 \
  -DCMAKE_CXX_COMPILER=clang++-16 >build/tidy.log 2>&1 || {
  cat build/tidy.log
  exit 1
}
einheiten=$(for d in $dateien; do
  case "$d" in
    *.h) git grep -l -E "#include \"([a-z_]+/)*$(basename "$d")\"" -- '*.cpp' '*.c' || true ;;
    *) echo "$d" ;;
  esac
done | sort -u)
# Only what the build compiles here (a Windows-only file has no Linux compile command).
bekannt=$(sed -n 's/^ *"file": "\(.*\)",*$/\1/p' build/tidy/compile_commands.json)
zu_pruefen=""
for e in $einheiten; do
  if printf '%s\n' "$bekannt" | grep -qxF "$PWD/$e"; then zu_pruefen="$zu_pruefen $e"; fi
done
if [ -n "$zu_pruefen" ]; then
  bericht=build/tidy-bericht.txt
  # shellcheck disable=SC2086
  if ! printf '%s\n' $zu_pruefen | xargs -P "$JOBS" -n 1 "$TIDY" -p build/tidy --quiet >"$bericht" 2>&1; then
    fehler=1
  fi
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' "$bericht" || true
  [ "$fehler" -eq 0 ] || echo "style: clang-tidy findings above (.clang-tidy says which checks and why)"
fi
[ "$fehler" -eq 0 ] && echo "style: $(echo $dateien | wc -w) files formatted, $(echo $zu_pruefen | wc -w) tidied, clean"
exit "$fehler"
