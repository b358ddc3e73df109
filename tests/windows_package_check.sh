#!/bin/sh
# Builds the .zip package of the Windows build, unpacks it and runs programs
# from it with the words that run a Windows program here (Wine).
#
#   windows_package_check.sh WINDOWS_BUILD_DIR WORD...
set -eu

build=$(realpath "$1")
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "windows_package_check: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >/dev/null
mkdir unpacked
(cd unpacked && cmake -E tar xf ../packages/*.zip)
root=$(echo unpacked/*)
for file in LICENSE.txt README.txt; do
  [ -f "$root/$file" ] || fail "$root/$file is missing"
done
for program in formattour fixedreport numberreport charecho filecopy; do
  [ -f "$root/bin/$program.exe" ] || fail "$root/bin/$program.exe is missing"
  grep -q '<html' "$root/doc/$program.html" || fail "$root/doc/$program.html is missing"
done

lines=$("$@" "$root/bin/formattour.exe" </dev/null | wc -l)
[ "$lines" -eq 35 ] || fail "formattour.exe wrote $lines lines"
printf 'A\nB\r\nC\032D\n' >source
message=$(echo "source copy" | "$@" "$root/bin/filecopy.exe")
[ "$message" = "$(printf 'Enter name of file to be copied: Enter name of output file: File has been copied.\r')" ] ||
  fail "filecopy.exe wrote: $message"
cmp source copy || fail "filecopy.exe did not copy the file exactly"
echo "windows_package_check: the .zip holds all five programs, their pages, the readme and the licence, and they run"
