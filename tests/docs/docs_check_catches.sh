#!/bin/sh
# The docs check fails on what it is there to catch, each planted in a copy
# of the sources, and names it: a message of filecopy's reworded with its
# page left stale (where a message of fewer fields, "filecopy: %s: %s",
# could stand for the old words), and a name limit that a line break and a
# list's indent put apart from its words.
#
#   docs_check_catches.sh SOURCE_DIR PROGRAMS_FILE
set -u

[ $# = 2 ] || { echo "usage: $0 SOURCE_DIR PROGRAMS_FILE" >&2; exit 2; }
source_dir=$1 programs_file=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# expect_failure WHAT EXPECTED_LINE: the check of the copy fails with that
# line among what it says.
expect_failure() {
  (cd "$work/copy" && "$source_dir/tests/docs/docs_check.py" . "$programs_file" charcopy/*.cpp formattour/*.cpp \
    numberreport/*.cpp) >"$work/said" 2>&1 && { echo "docs_check_catches: $1 passed the check"; status=1; return; }
  grep -qxF -- "$2" "$work/said" ||
    { echo "docs_check_catches: $1 failed without saying: $2"; cat "$work/said"; status=1; }
}
copy() {
  rm -rf "$work/copy" && mkdir "$work/copy" &&
    cp -R "$source_dir/README.md" "$source_dir/docs" "$source_dir/man" "$source_dir/charcopy" \
      "$source_dir/formattour" "$source_dir/numberreport" "$work/copy/"
}

copy
sed -i 's/cannot remove it again/could not remove it/' "$work/copy/charcopy/filecopy.cpp"
grep -q 'could not remove it' "$work/copy/charcopy/filecopy.cpp" || { echo "docs_check_catches: no message to reword"; exit 1; }
expect_failure "a reworded message" \
  "docs_check: man/filecopy.1 quotes a message that no program writes: filecopy: output: cannot remove it again: cause"

copy
printf '\n- a list whose item goes on\n  past a line break: names around\n  64 bytes\n' >>"$work/copy/docs/testing.md"
line=$(($(wc -l <"$work/copy/docs/testing.md") - 2))
expect_failure "a limit on a list's indented line" \
  "docs_check: docs/testing.md:$line gives the name limit as 64; filecopy's is 63"

[ $status = 0 ] && echo "docs_check_catches: a reworded message and a limit on an indented line both fail the check"
exit $status
