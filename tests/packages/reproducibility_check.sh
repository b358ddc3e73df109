#!/usr/bin/env bash
# Builds the programs and their packages twice from the same sources and
# fails unless the two builds give the same bytes, naming what differs
# (with diffoscope, where it is installed). The second build differs from
# the first as two real builds do: another path, a later time, umask 077
# instead of 022, a time zone 14 hours ahead, another locale, the sources
# read in another directory order (disorderfs, where it is installed and
# FUSE works) and, where this runs as root, another user. Neither build is
# given SOURCE_DATE_EPOCH: the packages take their time from the project.
#
#   reproducibility_check.sh [--against BUILD_DIR] [TARGET...]
#
# The TARGETs are cross targets whose programs and packages are built and
# compared too (win64, win64-ucrt, musl, ...). With --against, the first
# build is a build tree already made from these sources, with those targets
# among its CROSS_TARGETS: its programs as they are, and its packages made
# now.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
reference=
if [ "${1:-}" = --against ]; then
  reference=$(realpath "$2")
  shift 2
fi
targets=$(IFS=';' && echo "$*")
work=$(mktemp -d)
mounted=
cleanup() {
  [ -z "$mounted" ] || fusermount3 -u "$mounted" 2>/dev/null || umount "$mounted" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
unset SOURCE_DATE_EPOCH

# The sources as they are, without builds or the repository.
mkdir -p "$work/1/src" "$work/the-second-build/sources"
tar -C "$source_dir" --exclude='./build*' --exclude='./.git' -cf - . | tar -C "$work/1/src" -xf -
cp -a "$work/1/src/." "$work/the-second-build/sources/"

variations="path, time, umask, time zone, locale"
second_sources=$work/the-second-build/sources
if command -v disorderfs >/dev/null && [ -e /dev/fuse ]; then
  mkdir "$work/the-second-build/shuffled"
  if disorderfs --quiet --shuffle-dirents=yes --multi-user=yes "$second_sources" "$work/the-second-build/shuffled"; then
    mounted=$work/the-second-build/shuffled
    second_sources=$mounted
    variations+=", directory order"
  fi
fi
as_other_user=()
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  chown -R 65534:65534 "$work/the-second-build"
  as_other_user=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$work/the-second-build")
  variations+=", user"
fi
echo "reproducibility_check: the second build differs in $variations"
# Where every test must run, so must every variation.
if [ -n "${REQUIRE_ALL_TESTS:-}" ] && { [ -z "$mounted" ] || [ ${#as_other_user[@]} = 0 ]; }; then
  echo "reproducibility_check: directory order needs disorderfs (Debian package disorderfs) and FUSE, another user root" >&2
  exit 1
fi

# packages FOLDER OUTPUT [WORDS...]: the packages of a build tree and of
# its targets into OUTPUT, with WORDS in front of each command.
packages() {
  local folder=$1 output=$2 target
  shift 2
  for target in . ${targets//;/ }; do
    (cd "$folder/$target" && "$@" cpack --config CPackConfig.cmake -B "$output") >>"$output.log" 2>&1 || {
      cat "$output.log"
      return 1
    }
  done
}

# build SOURCES FOLDER [WORDS...]: the programs and packages of the sources
# in FOLDER, with WORDS in front of each command.
build() {
  local sources=$1 folder=$2
  shift 2
  { "$@" cmake -S "$sources" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCROSS_TARGETS="$targets" && "$@" cmake --build "$folder"; } >"$folder.log" 2>&1 || {
    cat "$folder.log"
    return 1
  }
  packages "$folder" "$folder/packages" "$@"
}

if [ -n "$reference" ]; then
  mkdir -p "$work/1/build"
  cp -a "$reference/bin" "$work/1/build/"
  for target in ${targets//;/ }; do
    mkdir "$work/1/build/$target" && cp -a "$reference/$target/bin" "$work/1/build/$target/"
  done
  (umask 022 && TZ=UTC LC_ALL=C packages "$reference" "$work/1/build/packages")
else
  (umask 022 && TZ=UTC LC_ALL=C build "$work/1/src" "$work/1/build")
fi
(umask 077 && TZ=XXX-14 LC_ALL=C.UTF-8 build "$second_sources" "$work/the-second-build/build" "${as_other_user[@]}")

# What each build made: its packages and its programs.
made() {
  (cd "$1" && find packages -maxdepth 1 -type f && find . -path ./packages -prune -o -path '*/bin/*' -type f -print) |
    sort
}
status=0
if [ "$(made "$work/1/build")" != "$(made "$work/the-second-build/build")" ]; then
  echo "reproducibility_check: the builds made different files" >&2
  diff <(made "$work/1/build") <(made "$work/the-second-build/build") >&2 || true
  status=1
fi
count=0
while read -r file; do
  count=$((count + 1))
  first=$work/1/build/$file second=$work/the-second-build/build/$file
  if ! cmp -s "$first" "$second"; then
    echo "reproducibility_check: $file differs" >&2
    if command -v diffoscope >/dev/null; then
      diffoscope --text - "$first" "$second" | head -n 40 >&2 || true
    fi
    status=1
  fi
done < <(made "$work/1/build")
[ "$status" = 1 ] || echo "reproducibility_check: the same bytes from both builds, in all $count files: $(made "$work/1/build" | tr '\n' ' ')"
exit $status
