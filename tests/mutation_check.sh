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
# Before the faults, each selection of tests must pass against the unchanged
# copy, in the same run: a fault is caught only when a test of its selection
# that passed there fails by name (a crash of the test program, or a
# selection that fails for some other cause, catches nothing). It counts
# the faults planted, caught and survived, and those not planted, with the
# reason (a line of the table that no longer matches the code, a fault that
# does not build, a target that cannot be built or run here, a group whose
# planting ended before its last fault), and fails unless every fault was
# planted and caught. With --only TEXT, only the faults whose description
# holds TEXT are planted (one fault alone, while mending it or its tests).
#
#   mutation_check.sh [--only TEXT] BUILD_DIR
set -uo pipefail

only=
while (($# > 1)); do
  case $1 in
  --only) only=$2 && shift ;;
  *) break ;;
  esac
  shift
done
if (($# != 1)); then
  echo "usage: $0 [--only TEXT] BUILD_DIR" >&2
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

# The full names of the tests of a selection, a line each; fails where a
# test program of it has none that its filter matches: it would catch
# nothing, and pass.
tests_of() {
  local test listed
  for test in $1; do
    listed=$(run_tests "$test" --gtest_list_tests) && grep -q '^  ' <<<"$listed" || return 1
    awk '/^[^ ]/ { suite = $1; next } /^  / { print suite $1 }' <<<"$listed"
  done
}

# The tests that a run's output names as failed.
failed_in() { sed -n 's/^\[  FAILED  \] \([^ ,]*\.[^ ,]*\).*/\1/p' "$1" | sort -u; }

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

# Runs each selection of a group against its unchanged copy, keeping the
# names of the tests that passed in a file a selection, which the caller's
# passed (selection to file) names; fails, with the output, where one fails
# or selects no test.
baseline() {
  local dir=$work/$1 selection n=0
  shift
  mkdir -p "$dir/passed"
  build_for "$(printf '%s\n' "$@")" >"$dir.log" 2>&1 || { cat "$dir.log"; return 1; }
  for selection; do
    n=$((n + 1))
    tests_of "$selection" >"$dir/passed/$n" || { echo "its tests select none: $selection"; return 1; }
    run_tests "$selection" >"$dir.log" 2>&1 || { cat "$dir.log"; return 1; }
    passed[$selection]=$dir/passed/$n
  done
}

# Plants the faults of a group one at a time, writing a line for each, and
# the counts caught, survived and not planted to the file counts.
plant() {
  local group=$1 dir=$work/$1 caught=0 survived=0 missed=0 selections=() i why
  local -A passed=()
  for ((i = 4; i < ${#faults[@]}; i += 5)); do
    [ "$(group_of "${faults[i]}")" = "$group" ] && selections+=("${faults[i]}")
  done
  mapfile -t selections < <(printf '%s\n' "${selections[@]}" | sort -u)
  why=$(unavailable "$group")
  if [ -z "$why" ] && ! prepare "$group" >"$dir.log" 2>&1; then
    cat "$dir.log"
    why="the unchanged sources do not build, or their programs do not start, for $group"
  fi
  if [ -z "$why" ] && ! baseline "$group" "${selections[@]}"; then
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
    local path=$dir/src/$file count text named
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
    elif named=$(failed_in "$dir.log" | grep -xF -f "${passed[$tests]}" | head -n 1) && [ -n "$named" ]; then
      echo "caught       $what: $named"
      caught=$((caught + 1))
    else
      echo "SURVIVED     $what: its tests failed, but none of them by name:"
      tail -n 20 "$dir.log"
      survived=$((survived + 1))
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
total=$((${#faults[@]} / 5)) caught=0 survived=0 missed=0
for group in $groups; do
  cat "$work/$group.out"
  if ! read -r c s m 2>/dev/null <"$work/$group/counts"; then
    c=0 s=0 m=$(for ((i = 4; i < ${#faults[@]}; i += 5)); do group_of "${faults[i]}"; done | grep -cx "$group")
    echo "NOT PLANTED  $m faults of $group: its planting ended before its last fault"
  fi
  caught=$((caught + c)) survived=$((survived + s)) missed=$((missed + m))
done

echo "mutation_check: $total faults: $((caught + survived)) planted, $caught caught, $survived survived, $missed not planted"
if ((caught != total || caught + survived + missed != total)); then
  echo "mutation_check: caught ($caught) is not every fault ($total)"
  exit 1
fi
