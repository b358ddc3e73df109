#!/bin/sh
# Builds the packages of a build tree, the .deb and the .tar.gz or, for
# static programs, the .tar.gz alone, unpacks each into a temporary root and
# runs programs from there.
#
#   package_check.sh BUILD_DIR [static]
set -eu
check=package_check build=$(realpath "$1")
# shellcheck source=tests/packages/package_start.sh
. "$(dirname "$0")/package_start.sh"
static=${2:-}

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
  runs_from "$root/bin" "" ""
done
echo "package_check: the packages ($(cd packages && echo *)) install every program and their pages, and run; the .tar.gz opens with the README and the licence"
