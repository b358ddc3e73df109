#!/usr/bin/env bash
# Plants each fault of tests/planted_faults.sh, one at a time, in a scratch
# copy of the sources, builds the programs from it and runs the tests of the
# program that the fault is planted in against them: the test programs of a
# build tree, told where the programs are (--programs). A fault whose tests are
# those of a cross target (win64/, win64-ucrt/, musl/) is built with that
# target's toolchain and tested as the target's programs are (the Windows
# ones under Wine), with the test programs of a build tree that has the
# target among its CROSS_TARGETS. The faults of each target are planted at
# the same time as the others, each in a scratch copy of its own.
#
# It counts the faults planted, caught and survived, and those not planted,
# with the reason (a line of the table that no longer matches the code, a
# fault that does not build, a target that cannot be built or run here),
# and fails unless every fault was planted and caught.
#
# Before the faults, the tests must pass against the unchanged copy; with
# --tested, where they have just passed against these sources (as in CI),
# that run is left out. With --only TEXT, only the faults whose description
# holds TEXT are planted (one fault alone, while mending it or its tests).
#
#   mutation_check.sh [--tested] [--only TEXT] BUILD_DIR
set -uo pipefail

tested=
only=
while (($# > 1)); do
  case $1 in
  --tested) tested=yes ;;
  --only) only=$2 && shift ;;
  *) break ;;
  esac
  shift
done
if (($# != 1)); then
  echo "usage: $0 [--tested] [--only TEXT] BUILD_DIR" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(realpath "$1")
tests_dir=$build_dir/tests
work=$(mktemp -d)

# The programs, as the build records them.
mapfile -t programs <"$build_dir/programs"

# The faults: tests/planted_faults.sh sets injected and faults.
# shellcheck source=planted_faults.sh
. "$source_dir/tests/planted_faults.sh"

# Each program has faults that its own tests must catch.
for program in "${programs[@]}"; do
  for ((i = 4; i < ${#faults[@]}; i += 5)); do
    [[ ${faults[i]} =~ ^([a-z0-9-]+/)?${program}_test= ]] && continue 2
  done
  echo "mutation_check: no fault is planted for the tests of $program (${program}_test)" >&2
  exit 1
done

if [ -n "$only" ]; then
  chosen=()
  for ((i = 0; i < ${#faults[@]}; i += 5)); do
    [[ ${faults[i + 3]} == *"$only"* ]] && chosen+=("${faults[@]:i:5}")
  done
  ((${#chosen[@]})) || { echo "mutation_check: no fault's description holds: $only" >&2; exit 2; }
  faults=("${chosen[@]}")
fi

# The words that run a Windows group's programs, in its own Wine session.
wine_words() { runner_flags "$1" | sed -n 's/^--wrapper=//p'; }
cleanup() {
  local group
  for group in win64 win64-ucrt; do
    [ -d "$work/$group/wine" ] && "$source_dir/tests/wine_session.sh" stop $(wine_words "$group") >/dev/null 2>&1
  done
  rm -rf "$work"
}
trap cleanup EXIT

# The group of a fault, from its tests: native or a cross target.
group_of() { if [[ $1 == */* && ${1%%/*} != *=* ]]; then echo "${1%%/*}"; else echo native; fi; }
is_windows() { [[ $1 == win64* ]]; }

# The flags that tell the test runner where a group's programs are and what
# they are: those that the build wrote for the target (cross-targets.cmake),
# with the group's own programs and, on Windows, its own Wine session.
runner_flags() {
  local group=$1 flag
  echo "--programs=$work/$group/build/bin"
  [ "$group" = native ] && return
  while IFS= read -r flag; do
    case $flag in
    --programs=*) ;;
    --wrapper=WINEPREFIX=*) echo "--wrapper=WINEPREFIX=$work/$group/wine" ;;
    --wrapper=XDG_RUNTIME_DIR=*) echo "--wrapper=XDG_RUNTIME_DIR=$work/$group/wine" ;;
    *) echo "$flag" ;;
    esac
  done <"$tests_dir/runner_flags_$group"
}

# Why a group's faults cannot be planted here, if they cannot.
unavailable() {
  local group=$1
  if [ "$group" != native ] && [ ! -d "$build_dir/$group" ]; then
    echo "$build_dir was configured without the $group target (CROSS_TARGETS)"
  fi
}

# Prepares a group's copy and builds its programs (the stand-ins of the
# tests of a cross target are built by the first fault that needs them).
prepare() {
  local group=$1 dir=$work/$1 flags=(-DBUILD_TESTING=OFF)
  mkdir -p "$dir/src"
  tar -C "$source_dir" --exclude='./build*' --exclude='./.git' -cf - . | tar -C "$dir/src" -xf -
  [ "$group" = native ] || flags=(-DCMAKE_TOOLCHAIN_FILE="$dir/src/cmake/toolchains/$group.cmake")
  cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    "${flags[@]}" && cmake --build "$dir/build" --target "${programs[@]}" ||
    return 1
  if is_windows "$group"; then
    "$source_dir/tests/wine_session.sh" start $(wine_words "$group")
  fi
}

# Runs the tests of a selection, with more GoogleTest flags; fails when one
# fails.
run_tests() {
  local status=0 test program filter group
  for test in $1; do
    group=$(group_of "$test")
    program=${test#"$group"/} && program=${program%%=*} filter=${test#*=}
    # Less the tests that cannot apply to the group's programs, as the build
    # registers them.
    filter+=$(<"$tests_dir/not_registered_$group")
    # shellcheck disable=SC2046 # the flags are words
    "$tests_dir/$program" --gtest_filter="$filter" --gtest_brief=1 "${@:2}" $(runner_flags "$group") || status=1
  done
  return $status
}

# Whether each test program of a selection has tests that its filter
# matches: one that matches none would catch nothing, and pass.
selects_tests() {
  local test listed
  for test in $1; do
    # Read whole: grep -q would end the listing early, and pipefail fail it.
    listed=$(run_tests "$test" --gtest_list_tests) && grep -q '^  ' <<<"$listed" || return 1
  done
}

# Builds the programs that the selection tests; for a cross target, the
# stand-ins of the tests only where it needs them.
build_for() {
  local group
  group=$(group_of "$1")
  if [ "$group" = native ] || [[ $1 == */windows_test* ]]; then
    cmake --build "$work/$group/build"
  else
    cmake --build "$work/$group/build" --target "${programs[@]}"
  fi
}

# Plants the faults of a group one at a time, writing a line for each, and
# the counts caught, survived and not planted to the file counts.
plant() {
  local group=$1 dir=$work/$1 caught=0 survived=0 missed=0 selections=() i why
  for ((i = 4; i < ${#faults[@]}; i += 5)); do
    [ "$(group_of "${faults[i]}")" = "$group" ] && selections+=("${faults[i]}")
  done
  why=$(unavailable "$group")
  if [ -z "$why" ] && ! prepare "$group" >"$dir.log" 2>&1; then
    cat "$dir.log"
    why="the unchanged sources do not build, or their programs do not start, for $group"
  fi
  if [ -z "$why" ] && [ -z "$tested" ] && ! { build_for "$(printf '%s\n' "${selections[@]}")" &&
    run_tests "$(printf '%s\n' "${selections[@]}" | sort -u)"; } >"$dir.log" 2>&1; then
    cat "$dir.log"
    why="the tests fail on the unchanged sources ($group)"
  fi
  for ((i = 0; i < ${#faults[@]}; i += 5)); do
    local file=${faults[i]} line=${faults[i + 1]} changed=${faults[i + 2]} what=${faults[i + 3]} tests=${faults[i + 4]}
    [ "$(group_of "$tests")" = "$group" ] || continue
    if [ -n "$why" ]; then
      echo "NOT PLANTED  $what: $why"
      missed=$((missed + 1))
      continue
    fi
    local path=$dir/src/$file count text
    if ! selects_tests "$tests"; then
      echo "NOT PLANTED  $what: its tests select none: $tests"
      missed=$((missed + 1))
      continue
    fi
    count=$(grep -cxF -- "$line" "$path")
    if [ "$count" != 1 ]; then
      echo "NOT PLANTED  $what: the line is in $file $count times, not once: $line"
      missed=$((missed + 1))
      continue
    fi
    cp "$path" "$dir/original"
    text=$(<"$path")
    printf '%s\n' "${text/"$line"/"$changed"}" >"$path"
    if ! build_for "$tests" >"$dir.log" 2>&1; then
      echo "NOT PLANTED  $what: it does not build"
      missed=$((missed + 1))
    elif run_tests "$tests" --gtest_fail_fast >"$dir.log" 2>&1; then
      echo "SURVIVED     $what"
      survived=$((survived + 1))
    else
      echo "caught       $what"
      caught=$((caught + 1))
    fi
    # Built again by the next fault's build, which finds the file newer.
    cp "$dir/original" "$path"
  done
  echo "$caught $survived $missed" >"$dir/counts"
}

groups=$(for ((i = 4; i < ${#faults[@]}; i += 5)); do group_of "${faults[i]}"; done | sort -u)
for group in $groups; do
  mkdir "$work/$group"
  plant "$group" >"$work/$group.out" &
done
wait
caught=0 survived=0 missed=0
for group in $groups; do
  cat "$work/$group.out"
  read -r c s m <"$work/$group/counts"
  caught=$((caught + c)) survived=$((survived + s)) missed=$((missed + m))
done

echo "mutation_check: $((${#faults[@]} / 5)) faults: $((caught + survived)) planted, $caught caught, $survived survived, $missed not planted"
[ "$survived" = 0 ] && [ "$missed" = 0 ]
