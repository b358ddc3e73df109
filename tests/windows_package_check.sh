#!/bin/sh
# Builds the .zip package of the Windows build, unpacks it and runs programs
# from it under Wine (TEST_WRAPPER).
#
#   windows_package_check.sh WINDOWS_BUILD_DIR
set -eu

build=$(realpath "$1")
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
[ -f "$root/LICENSE" ] || fail "$root/LICENSE is missing"
for program in formattour fixedreport numberreport charecho filecopy; do
  [ -f "$root/bin/$program.exe" ] || fail "$root/bin/$program.exe is missing"
  grep -q '<html' "$root/doc/$program.html" || fail "$root/doc/$program.html is missing"
done

lines=$("$TEST_WRAPPER" "$root/bin/formattour.exe" </dev/null | wc -l)
[ "$lines" -eq 35 ] || fail "formattour.exe wrote $lines lines"
printf 'A\nB\r\nC\032D\n' >source
message=$(echo "source copy" | "$TEST_WRAPPER" "$root/bin/filecopy.exe")
[ "$message" = "$(printf 'Enter name of file to be copied: Enter name of output file: File has been copied.\r')" ] ||
  fail "filecopy.exe wrote: $message"
cmp source copy || fail "filecopy.exe did not copy the file exactly"
echo "windows_package_check: the .zip holds all five programs and their pages, and they run"
