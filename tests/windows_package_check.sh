#!/bin/sh
# Builds the .zip package of the Windows build, unpacks it and runs programs
# from it with the words that run a Windows program here (Wine).
#
#   windows_package_check.sh WINDOWS_BUILD_DIR WORD...
set -eu
. "$(dirname "$0")/messages.sh"

build=$(realpath "$1")
shift
programs=$(cat "$build/programs")
expected="$(message source_prompt)$(message output_prompt)$(message copied_line)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "windows_package_check: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >/dev/null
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

lines=$("$@" "$root/bin/formattour.exe" </dev/null | wc -l)
[ "$lines" -eq 35 ] || fail "formattour.exe wrote $lines lines"
printf 'A\nB\r\nC\032D\n' >source
message=$(echo "source copy" | "$@" "$root/bin/filecopy.exe")
[ "$message" = "$expected$(printf '\r')" ] ||
  fail "filecopy.exe wrote: $message"
cmp source copy || fail "filecopy.exe did not copy the file exactly"
echo "windows_package_check: the .zip holds every program, their pages, the readme and the licence, and they run"
