#!/bin/sh
# Builds the .zip package of the Windows build, unpacks it and runs programs
# from it with the words that run a Windows program here (Wine).
#
#   windows_package_check.sh WINDOWS_BUILD_DIR WORD...
set -eu
check=windows_package_check build=$(realpath "$1")
# shellcheck source=tests/packages/package_start.sh
. "$(dirname "$0")/package_start.sh"
shift

# Each entry once: an unzip asks what to do with the second.
twice=$(cmake -E tar tf packages/*.zip | sort | uniq -d)
[ -z "$twice" ] || fail "entries stored twice in the .zip: $twice"
mkdir unpacked
(cd unpacked && cmake -E tar xf ../packages/*.zip)
root=$(echo unpacked/*)
for file in LICENSE.txt README.txt; do
  [ -f "$root/$file" ] || fail "$root/$file is missing"
done
for program in $programs; do
  [ -f "$root/bin/$program.exe" ] || fail "$root/bin/$program.exe is missing"
  grep -q '<html' "$root/doc/$program.html" || fail "$root/doc/$program.html is missing"
done

runs_from "$root/bin" .exe "$(printf '\r')" "$@"
echo "windows_package_check: the .zip holds every program, their pages, the readme and the licence, and they run"
