#!/usr/bin/env bash
# Merges the profiles that the processes of a test run wrote, one each (one
# that a fault injected at its exit spoiled is left out, saying so), and
# prints the lines and branches of the programs' sources that the tests
# reached; fails below the shares asked for. The raw profiles are removed, so
# that the next run counts afresh.
#
#   coverage_report.sh PROFILES MIN_LINES MIN_BRANCHES PROGRAM... -- SOURCE...
set -euo pipefail
if (($# < 5)); then
  echo "usage: $0 PROFILES MIN_LINES MIN_BRANCHES PROGRAM... -- SOURCE..." >&2
  exit 2
fi
profiles=$1 min_lines=$2 min_branches=$3
shift 3
objects=("$1")
shift
while (($#)) && [ "$1" != -- ]; do
  objects+=(-object "$1")
  shift
done
shift
profdata=${LLVM_PROFDATA:-llvm-profdata}
cov=${LLVM_COV:-llvm-cov}

shopt -s nullglob
raw=("$profiles"/*.profraw)
if ((${#raw[@]} == 0)); then
  echo "coverage_report: no profiles in $profiles: run the tests of the coverage preset first" >&2
  exit 1
fi
list=$(mktemp)
trap 'rm -f "$list" "${raw[@]}"' EXIT
printf '%s\n' "${raw[@]}" >"$list"
"$profdata" merge --sparse --failure-mode=all --input-files="$list" -o "$profiles/merged.profdata" 2>&1 |
  grep -v '^$' | sed 's/^/coverage_report: left out: /' || true
echo "coverage_report: ${#raw[@]} processes"

report=$("$cov" report --show-branch-summary --instr-profile="$profiles/merged.profdata" "${objects[@]}" "$@")
echo "$report"
# TOTAL's columns: regions, missed, cover, functions, missed, cover, lines,
# missed, cover, branches, missed, cover.
read -r lines branches < <(echo "$report" | awk '$1 == "TOTAL" { print $10, $13 }')
lines=${lines%\%} branches=${branches%\%}
echo "lines ${lines}% (at least ${min_lines}%), branches ${branches}% (at least ${min_branches}%)"
awk -v l="$lines" -v b="$branches" -v ml="$min_lines" -v mb="$min_branches" 'BEGIN { exit !(l >= ml && b >= mb) }' || {
  echo "coverage_report: below the shares asked for"
  exit 1
}
