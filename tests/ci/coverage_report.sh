#!/usr/bin/env bash
# The coverage of the programs' sources in a coverage build, as every target
# ran them, in one report: a row a source, then a line "lines N% ...,
# branches N% ...". Fails below the shares asked for. The counts are
# removed afterwards, so that the next run counts afresh.
#
# The counts are those beside the build's objects; each cross target's are
# read by its own gcov.
#
#   coverage_report.sh SOURCE_DIR BUILD_DIR MIN_LINES MIN_BRANCHES [TARGET=GCOV...] -- FOLDER...
set -euo pipefail
if (($# < 6)); then
  echo "usage: $0 SOURCE_DIR BUILD_DIR MIN_LINES MIN_BRANCHES [TARGET=GCOV...] -- FOLDER..." >&2
  exit 2
fi
source_dir=$1 build=$2 min_lines=$3 min_branches=$4
shift 4
targets=()
while (($#)) && [ "$1" != -- ]; do
  targets+=("$1")
  shift
done
shift
# Natively, the counts are looked for in the programs' folders alone, not
# among the tests'; a cross target's folder holds nothing else.
filters=() native=()
for folder; do
  filters+=(--filter "$folder/")
  native+=("${folder#"$source_dir"/}")
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$build"
if ! find . -name '*.gcda' -print -quit | grep -q .; then
  echo "coverage_report: no counts in $build: run the tests of the coverage preset first" >&2
  exit 1
fi

# Each group's counts read by its gcov, then all in one report.
gcovr_words=(--root "$source_dir" "${filters[@]}" --delete -j)
tracefiles=()
gcovr "${gcovr_words[@]}" --json "$work/native.json" "${native[@]}"
tracefiles+=(--add-tracefile "$work/native.json")
for target in "${targets[@]}"; do
  name=${target%%=*} gcov=${target#*=}
  gcovr "${gcovr_words[@]}" --gcov-executable "$gcov" --json "$work/$name.json" "$name"
  tracefiles+=(--add-tracefile "$work/$name.json")
done
report=$(gcovr --root "$source_dir" "${tracefiles[@]}" --txt - --print-summary \
  --fail-under-line "$min_lines" --fail-under-branch "$min_branches") || status=$?
echo "$report"
exit "${status:-0}"
