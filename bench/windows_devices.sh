#!/usr/bin/env bash
# Times the Windows copy programs under Wine into a file and into the NUL
# device, which is no file but a character device, and prints a table.
#
#   windows_devices.sh WINDOWS_BIN_DIR [MIB]
set -euo pipefail

if (($# < 1)); then
  echo "usage: $0 WINDOWS_BIN_DIR [MIB]" >&2
  exit 2
fi
bin=$(realpath "$1") mib=${2:-64}
wine64=/usr/lib/wine/wine64
work=$(mktemp -d)
export WINEPREFIX=$work/wine XDG_RUNTIME_DIR=$work/wine WINEDEBUG=-all LC_ALL=C.UTF-8
trap '/usr/lib/wine/wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
head -c $((mib * 1024 * 1024)) /dev/urandom >big
cp "$bin/charecho.exe" "$bin/filecopy.exe" .
"$wine64" cmd /c exit </dev/null >/dev/null 2>&1

seconds() {
  local start=$EPOCHREALTIME
  "$@" </dev/null >/dev/null 2>&1
  awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.3f", e - s }'
}

printf '%s MiB under Wine\n\n| program  | into a file, s | into NUL, s |\n|:---|---:|---:|\n' "$mib"
printf '| charecho | %14s | %11s |\n' \
  "$(seconds "$wine64" cmd /c "charecho.exe < big > copy")" "$(seconds "$wine64" cmd /c "charecho.exe < big > NUL")"
printf '| filecopy | %14s | %11s |\n' \
  "$(seconds sh -c "echo big copy | $wine64 filecopy.exe")" "$(seconds sh -c "echo big NUL | $wine64 filecopy.exe")"
