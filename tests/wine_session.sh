#!/bin/sh
# Starts or stops the Wine session in which the Windows programs are tested.
# TEST_WRAPPER names wine64, and WINEPREFIX the session's own folder.
#
# Started once ahead of the tests, Wine's background processes do not inherit
# the pipes of the first test and hold them open: each run then takes tens
# of milliseconds instead of seconds.
#
#   wine_session.sh start|stop
set -eu

wine64=${TEST_WRAPPER:?TEST_WRAPPER must name wine64}
wineserver=$(dirname "$wine64")/wineserver
: "${WINEPREFIX:?WINEPREFIX must name a folder for Wine}"
export WINEPREFIX WINEDEBUG=-all

case ${1:-} in
start)
  mkdir -p "$WINEPREFIX"
  # A server of this prefix that runs already serves as well.
  "$wineserver" -p </dev/null >/dev/null 2>&1 || true
  "$wine64" wineboot -i </dev/null >/dev/null 2>&1
  "$wine64" cmd /c exit </dev/null >/dev/null 2>&1 ;;
stop)
  "$wineserver" -k 2>/dev/null || true ;;
*)
  echo "usage: $0 start|stop" >&2
  exit 2 ;;
esac
