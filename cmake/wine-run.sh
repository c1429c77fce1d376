#!/bin/bash
# Runs a Windows program under Wine with a prefix of its own: wine-run.sh PREFIX PROGRAM ARGS...
# The prefix is created once (under a lock, since CTest starts many tests at once), and its
# wineserver is kept for a while so that each test does not pay for a fresh one.
# DLLs in the folder PREFIX-system32 are copied into the prefix's system folder first.
# WINE_XVFB=1 gives the program a virtual display of its own; otherwise it has none.
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
# Without its debugger Wine ends a crashed program with a failure status instead of hanging
# or reporting success.
export WINEDLLOVERRIDES="winedbg.exe=d;${WINEDLLOVERRIDES:-}"
export WINEARCH=win64
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)

mkdir -p "$WINEPREFIX"
exec 9>"$WINEPREFIX.lock"
flock 9
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # No display during the prefix's creation: no dialogs, no Mono or Gecko installers.
  DISPLAY= WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" "$wine" wineboot -i >/dev/null 2>&1 || true
fi
# The first program that a fresh wineserver runs starts Wine's own background processes,
# which keep its standard handles open for as long as they live: whoever reads the output
# would wait for them. So a fresh server first runs a program whose handles lead nowhere.
# wineserver -p answers 0 when it started a server, 2 when one was running already.
if wineserver -p30 </dev/null >/dev/null 2>&1; then
  "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
fi
flock -u 9
exec 9>&-

xvfb_pid=""
if [ "${WINE_XVFB:-0}" = 1 ]; then
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 7 -screen 0 1920x1080x24 -nolisten tcp 7>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r nummer <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$nummer"
else
  unset DISPLAY
fi
cleanup() { [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT

# GoogleTest's list of tests is read line by line by CMake, which keeps a carriage return.
case " $* " in
  *" --gtest_list_tests "*) "$wine" "$@" | tr -d '\r'; exit "${PIPESTATUS[0]}" ;;
esac
set +e
"$wine" "$@"
status=$?
exit $status
