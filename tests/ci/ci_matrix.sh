#!/usr/bin/env bash
# What CI ran on each target, from the JUnit files of its CTest runs: a
# line a target, "TARGET: N passed, N failed, N not applicable, S s", into
# FILE with what each target did not run and why, and on standard output.
# A test is not applicable where the target lacks a capability that it
# needs (the filter tests/not_registered_TARGET), where its test program
# does not run for the target (tests/not_applicable), or where CI leaves it
# out on purpose: the filter of the test preset that ran it, or
# --not-run ROW REGEX REASON. It fails, naming them, where
# a target ran no test, where a test failed, or where a test that a build
# registers for a target, or that a test program run for it holds, neither
# ran nor is accounted for so.
#
#   ci_matrix.sh FILE [--not-run ROW REGEX REASON]... ROW=BUILD_DIR=JUNIT[=PRESET]...
#
# ROW names the build's own programs (native, sanitize, coverage); each of
# its cross targets (BUILD_DIR/cross_targets) is a row of its own, whose
# tests are named TARGET.… and may run in several builds.
set -uo pipefail

if (($# < 2)); then
  echo "usage: $0 FILE [--not-run ROW REGEX REASON]... ROW=BUILD_DIR=JUNIT[=PRESET]..." >&2
  exit 2
fi
out=$1
shift
not_run=()
while [ "${1-}" = --not-run ]; do
  not_run+=("$2" "$3" "$4")
  shift 4
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=test_lists.sh
. "$(dirname "$0")/../support/test_lists.sh"
# shellcheck source=../support/records.sh
. "$(dirname "$0")/../support/records.sh"
# The full names of the tests of a GoogleTest program, with a filter.
tests_of() { "$1" --gtest_list_tests --gtest_filter="$2" 2>/dev/null | gtest_names; }
# The capability that a test needs, from its name (SUITE_with_WORD).
capability_of() { sed -n 's/^[^.]*_with_\([a-z_0-9]*\)[./].*/\1/p' <<<"$1"; }
# A build's tests, a line each: its row, its name, and its command's
# program where that is one of the test programs that the build runs.
registered() {
  local build=$1 own=$2 targets
  targets=$(recorded_cross_targets "$build" | paste -sd '|')
  registered_tests "$build" | awk -v own="$own" -v targets="^(${targets:-.^})[.]" -v tests="$(recorded_test_programs "$build")/" '
    { row = own; if (match($1, targets)) row = substr($1, 1, RLENGTH - 1)
      print row, $1, (index($2, tests) == 1 ? $2 : "-") }'
}

# What a build registers for a row and its cross targets, into FILE (row,
# name, program a line), and to expected; and what of it is accounted for
# without running: the tests that lack a capability, and the test programs
# that do not run for a row (listed from whichever build of the runs has
# them).
list_build() {
  local build=$1 row=$2 file=$3 target program filter prefix reason found other
  registered "$build" "$row" >"$file" || { echo "ci_matrix: CTest cannot tell what $build registers" >&2 && exit 2; }
  awk '{ print $1, $2 }' "$file" >>"$work/expected"
  while read -r target program; do
    filter=native && [ "$target" = "$row" ] || filter=$target
    prefix= && [ "$target" = "$row" ] || prefix=$target.
    tests_of "$program" '*' | sed "s/^/$target $prefix/" >>"$work/expected"
    filter=$(recorded_not_registered "$build" "$filter")
    tests_of "$program" "${filter#-}" | while read -r test; do
      echo "$target $prefix$test lacks $(capability_of "$test")"
    done >>"$work/accounted"
  done < <(awk '$3 != "-" { print $1, $3 }' "$file" | sort -u)
  while read -r target program reason; do
    [ "$target" = native ] && target=$row
    prefix= && [ "$target" = "$row" ] || prefix=$target.
    found=
    for other in "${runs[@]}"; do
      other=${other#*=} && other=${other%%=*}
      other=$(recorded_test_programs "$other")/$program
      [ -x "$other" ] && found=$other && break
    done
    [ -n "$found" ] || { echo "ci_matrix: $target: $program does not run ($reason), and no build has it to list its tests" >>"$work/faults"; continue; }
    tests_of "$found" '*' | sed "s|^\(.*\)\$|$target $prefix\1 $program: $reason|" >>"$work/accounted"
  done < <(recorded_not_applicable "$build")
}

rows=() runs=("$@")
declare -A seen=() listed=()
for run; do
  row=${run%%=*} rest=${run#*=}
  build=${rest%%=*} junit=${rest#*=} preset=
  [[ $junit == *=* ]] && preset=${junit#*=} junit=${junit%%=*}
  [ -f "$junit" ] || { echo "ci_matrix: no JUnit file: $junit" >&2; exit 2; }
  for name in "$row" $(recorded_cross_targets "$build"); do
    [ -n "${seen[$name]-}" ] || rows+=("$name")
    seen[$name]=1
  done
  # What ran: row, name, status, seconds.
  targets=$(recorded_cross_targets "$build" | paste -sd '|')
  # (junit.py cuts a name at "  # GetParam() = …", which CTest adds.)
  cases=$(python3 "$(dirname "$0")/junit.py" "$junit") || { echo "ci_matrix: cannot read $junit" >&2 && exit 2; }
  echo "$cases" |
    awk -v own="$row" -v targets="^(${targets:-.^})[.]" '
      NF == 3 { r = own; if (match($1, targets)) r = substr($1, 1, RLENGTH - 1); print r, $1, $2, $3 }' >>"$work/ran"
  # What the build registers, once for each row that it runs for.
  if [ -z "${listed["$row=$build"]-}" ]; then
    listed["$row=$build"]=$work/registered.${#listed[@]}
    list_build "$build" "$row" "${listed["$row=$build"]}"
  fi
  # What the test preset's filter leaves out of them.
  if [ -n "$preset" ]; then
    # (Listed with a JUnit file of its own: the preset's would be written anew.)
    ctest --preset "$preset" -N --output-junit "$work/listed.xml" 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: \([^ ]*\).*/\1/p' | sort -u >"$work/selected"
    awk '{ print $2, $1 }' "${listed["$row=$build"]}" | sort -k 1,1 | join -v 1 - "$work/selected" |
      awk -v why="left out by the test preset $preset (CMakePresets.json says why)" '{ print $2, $1, why }' >>"$work/accounted"
  fi
done
touch "$work/ran" "$work/expected" "$work/accounted" "$work/faults"
for ((i = 0; i < ${#not_run[@]}; i += 3)); do
  awk -v row="${not_run[i]}" -v re="^(${not_run[i + 1]})\$" -v why="not run by CI: ${not_run[i + 2]}" \
    '$1 == row && $2 ~ re { print $1, $2, why }' "$work/expected" >>"$work/accounted"
done

status=0
: >"$out"
cat "$work/faults" | tee -a "$out"
[ -s "$work/faults" ] && status=1
for row in "${rows[@]}"; do
  awk -v row="$row" '$1 == row { print $2 }' "$work/ran" | sort -u >"$work/ran_names"
  awk -v row="$row" '$1 == row { print $2 }' "$work/accounted" | sort -u | comm -23 - "$work/ran_names" >"$work/not_applicable"
  awk -v row="$row" '$1 == row { print $2 }' "$work/expected" | sort -u | comm -23 - "$work/ran_names" |
    comm -23 - "$work/not_applicable" >"$work/missing"
  read -r p f s < <(awk -v row="$row" '$1 == row { p += $3 == "run"; f += $3 != "run"; s += $4 }
                                      END { printf "%d %d %.0f\n", p, f, s }' "$work/ran")
  line="$row: $p passed, $f failed, $(wc -l <"$work/not_applicable") not applicable, $s s"
  echo "$line" | tee -a "$out"
  awk -v row="$row" '$1 == row { $1 = ""; print "  not applicable:" $0 }' "$work/accounted" | sort -u |
    grep -F -f <(sed 's/^/not applicable: /; s/$/ /' "$work/not_applicable") >>"$out"
  problems=$( ((p + f)) || echo "ran no test"
    awk -v row="$row" '$1 == row && $3 != "run" { print "failed: " $2 " (" $3 ")" }' "$work/ran"
    sed 's/^/neither ran nor is accounted for: /' "$work/missing")
  if [ -n "$problems" ]; then
    sed "s/^/ci_matrix: $row: /" <<<"$problems" | tee -a "$out"
    status=1
  fi
done
exit $status
