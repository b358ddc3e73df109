#!/bin/sh
# Unpacks the packages of a build tree into a temporary root and runs
# programs from there: the .tar.gz that cpack makes of it and the .deb that
# Debian's build made into DEB_DIR (debian_build.sh), or, for static
# programs, the .tar.gz alone.
#
#   package_check.sh BUILD_DIR DEB_DIR|static
set -eu
check=package_check build=$(realpath "$1")
# shellcheck source=tests/packages/package_start.sh
. "$(dirname "$0")/package_start.sh"
static='' deb_dir=''
if [ "$2" = static ]; then static=yes; else deb_dir=$(realpath "$2"); fi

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
  deb=$(echo "$deb_dir"/consoleprograms_*.deb)
  dpkg-deb -x "$deb" deb
  ! dpkg-deb -c "$deb" | grep -qE '/(README.md|LICENSE)$' ||
    fail "the .deb holds the archive's README or LICENSE"
  # The same files in both, but for the archive's top.
  deb_files=$(cd deb/usr && find . -type f | sort)
  tgz_files=$(cd tgz && find . -type f ! -path ./README.md ! -path ./LICENSE | sort)
  echo "$deb_files" >deb.files
  echo "$tgz_files" >tgz.files
  [ "$deb_files" = "$tgz_files" ] ||
    fail "the .deb's files under /usr are not the .tar.gz's (< only in the .deb, > only in the .tar.gz):
$(diff deb.files tgz.files | grep '^[<>]')"
  roots="deb/usr tgz"
fi

for root in $roots; do
  for program in $programs; do
    [ -x "$root/bin/$program" ] || fail "$root/bin/$program is missing"
    [ -f "$root/share/man/man1/$program.1.gz" ] || fail "$root/share/man/man1/$program.1.gz is missing"
  done
  runs_from "$root/bin" "" ""
done
echo "package_check: the packages ($(cd packages && echo *)${deb:+ $(basename "$deb")}) install every program and their pages, and run; the .tar.gz opens with the README and the licence"
