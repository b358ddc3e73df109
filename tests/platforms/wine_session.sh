#!/bin/sh
# Starts or stops the Wine session in which the Windows programs are tested.
# The words that run a Windows program follow the action; among them
# WINEPREFIX=DIR names the session's own folder, and the last is wine64.
#
# Started once ahead of the tests, Wine's background processes do not inherit
# the pipes of the first test and hold them open: each run then takes tens
# of milliseconds instead of seconds.
#
#   wine_session.sh start|stop [env] WINEPREFIX=DIR [NAME=VALUE]... WINE64
set -eu

action=${1:-}
shift || true
wine64=
for word; do
  case $word in
  *=*) export "$word" ;;
  env) ;;
  *) wine64=$word ;;
  esac
done
: "${WINEPREFIX:?the words must set WINEPREFIX}"
[ -n "$wine64" ] || { echo "usage: $0 start|stop [env] WINEPREFIX=DIR [NAME=VALUE]... WINE64" >&2; exit 2; }
wineserver=$(dirname "$wine64")/wineserver

case $action in
start)
  mkdir -p "$WINEPREFIX"
  "$wineserver" -k 2>/dev/null || true
  # Processes that set up a new prefix go on after wineboot returns, and
  # programs started meanwhile may fail: the session starts once they end.
  "$wine64" wineboot -i </dev/null >/dev/null 2>&1
  "$wineserver" -w
  "$wineserver" -p </dev/null >/dev/null 2>&1
  "$wine64" cmd /c exit </dev/null >/dev/null 2>&1 ;;
stop)
  "$wineserver" -k 2>/dev/null || true ;;
*)
  echo "usage: $0 start|stop [env] WINEPREFIX=DIR [NAME=VALUE]... WINE64" >&2
  exit 2 ;;
esac
