#!/bin/sh
# Builds the .deb and .tar.gz packages of a build tree, unpacks each into a
# temporary root and runs programs from there.
#
#   package_check.sh BUILD_DIR
set -eu

build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >/dev/null
mkdir deb tgz
dpkg-deb -x packages/*.deb deb
tar -xzf packages/*.tar.gz -C tgz --strip-components=1

fail() {
  echo "package_check: $*" >&2
  exit 1
}

for file in README.md LICENSE; do
  [ -f "tgz/$file" ] || fail "the .tar.gz has no $file at its top"
done
[ -z "$(dpkg-deb -c packages/*.deb | grep -E '/(README.md|LICENSE)$')" ] || fail "the .deb holds the archive's README or LICENSE"

for root in deb/usr tgz; do
  for program in formattour fixedreport numberreport charecho filecopy; do
    [ -x "$root/bin/$program" ] || fail "$root/bin/$program is missing"
    [ -f "$root/share/man/man1/$program.1.gz" ] || fail "$root/share/man/man1/$program.1.gz is missing"
  done
  lines=$("$root/bin/formattour" | wc -l)
  [ "$lines" -eq 35 ] || fail "$root/bin/formattour wrote $lines lines"
  printf 'copied from the package\n' >source
  rm -f copy
  message=$(echo "source copy" | "$root/bin/filecopy")
  [ "$message" = "Enter name of file to be copied: Enter name of output file: File has been copied." ] ||
    fail "$root/bin/filecopy wrote: $message"
  cmp -s source copy || fail "$root/bin/filecopy did not copy the file"
done
echo "package_check: both packages install all five programs and their pages, and run; the .tar.gz opens with the README and the licence"
