#!/bin/sh
# Starts or stops the Wine session in which the Windows programs are tested.
# The words that run a Windows program follow the action; among them
# WINEPREFIX=DIR names the session's own folder, and the last is wine64,
# beside which its wineserver is.
#
# Started once ahead of the tests, Wine's background processes do not inherit
# the pipes of the first test and hold them open: each run then takes tens
# of milliseconds instead of seconds.
#
#   wine_session.sh start|stop WORD... (env WINEPREFIX=DIR ... WINE64)
set -eu

usage() { echo "usage: $0 start|stop WORD... (env WINEPREFIX=DIR ... WINE64)" >&2; exit 2; }
action=${1:-}
shift || true
wine64=
for word; do
  case $word in
  *=*) export "${word?}" ;;
  *) wine64=$word ;;
  esac
done
: "${WINEPREFIX:?the words must set WINEPREFIX}"
[ -n "$wine64" ] || usage
wineserver=$(dirname "$wine64")/wineserver

case $action in
start)
  mkdir -p "$WINEPREFIX"
  "$wineserver" -k 2>/dev/null || true
  # Processes that set up a new prefix go on after wineboot returns, and
  # programs started meanwhile may fail: the session starts once they end.
  # Each started as the tests start a program (the words).
  "$@" wineboot -i </dev/null >/dev/null 2>&1
  "$wineserver" -w
  "$wineserver" -p </dev/null >/dev/null 2>&1
  "$@" cmd /c exit </dev/null >/dev/null 2>&1 ;;
stop)
  "$wineserver" -k 2>/dev/null || true ;;
*)
  usage ;;
esac
