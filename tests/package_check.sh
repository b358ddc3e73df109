#!/bin/sh
# Builds the packages of a build tree, the .deb and the .tar.gz or, for
# static programs, the .tar.gz alone, unpacks each into a temporary root and
# runs programs from there.
#
#   package_check.sh BUILD_DIR [static]
set -eu
. "$(dirname "$0")/messages.sh"

build=$(realpath "$1")
static=${2:-}
programs=$(cat "$build/programs")
expected="$(message source_prompt)$(message output_prompt)$(message copied_line)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "package_check: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >/dev/null
mkdir deb tgz
tar -xzf packages/*.tar.gz -C tgz --strip-components=1
for file in README.md LICENSE; do
  [ -f "tgz/$file" ] || fail "the .tar.gz has no $file at its top"
done
roots=tgz
if [ -n "$static" ]; then
  ! ls packages/*.deb >/dev/null 2>&1 || fail "a .deb of static programs"
  case $(echo packages/*.tar.gz) in *-linux-x86_64-static.tar.gz) ;; *) fail "not named static: packages/*.tar.gz" ;; esac
else
  dpkg-deb -x packages/*.deb deb
  [ -z "$(dpkg-deb -c packages/*.deb | grep -E '/(README.md|LICENSE)$')" ] ||
    fail "the .deb holds the archive's README or LICENSE"
  roots="deb/usr tgz"
fi

for root in $roots; do
  for program in $programs; do
    [ -x "$root/bin/$program" ] || fail "$root/bin/$program is missing"
    [ -f "$root/share/man/man1/$program.1.gz" ] || fail "$root/share/man/man1/$program.1.gz is missing"
  done
  lines=$("$root/bin/formattour" | wc -l)
  [ "$lines" -eq 35 ] || fail "$root/bin/formattour wrote $lines lines"
  printf 'copied from the package\n' >source
  rm -f copy
  message=$(echo "source copy" | "$root/bin/filecopy")
  [ "$message" = "$expected" ] ||
    fail "$root/bin/filecopy wrote: $message"
  cmp -s source copy || fail "$root/bin/filecopy did not copy the file"
done
echo "package_check: the packages ($(cd packages && echo *)) install every program and their pages, and run; the .tar.gz opens with the README and the licence"
