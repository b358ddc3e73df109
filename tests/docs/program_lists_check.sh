#!/usr/bin/env bash
# The lists of the programs that are written by hand, held to the record
# that the build makes of them (add_program(), the build's file programs):
# the README's table, its count and its uninstall line, the Windows
# README's list and the Debian package's description; and every add_program() of the sources' folders in the
# record, so that a program folder that the build leaves out is noticed.
# Fails naming each list that differs, and how.
#
#   program_lists_check.sh SOURCE_DIR PROGRAMS_FILE
set -uo pipefail
if (($# != 2)); then
  echo "usage: $0 SOURCE_DIR PROGRAMS_FILE" >&2
  exit 2
fi
source_dir=$1
recorded=$(sort "$2")
status=0

# same WHERE LIST: LIST (names, a line each) is the record, or says how not.
same() {
  local listed
  listed=$(sort <<<"$2")
  [ "$listed" = "$recorded" ] && return
  echo "program_lists_check: $1 lists $(paste -sd ' ' <<<"$listed"), the build records $(paste -sd ' ' <<<"$recorded")"
  status=1
}

readme=$source_dir/README.md
same "README.md's table of programs" "$(sed -n '/^| program | what it does |$/,/^$/p' "$readme" |
  sed -nE 's/^\| `([a-z]+)` \|.*/\1/p')"
uninstall=$(grep -m1 '^cd ~/.local && rm ' "$readme")
same "README.md's uninstall line (bin/)" "$(sed -nE 's|.* bin/\{([a-z,]+)\}.*|\1|p' <<<"$uninstall" | tr , '\n')"
same "README.md's uninstall line (pages)" "$(sed -nE 's|.* share/man/man1/\{([a-z,]+)\}\.1\.gz.*|\1|p' <<<"$uninstall" | tr , '\n')"
numbers=(zero one two three four five six seven eight nine ten eleven twelve)
count=$(wc -l <<<"$recorded")
said=$(sed -nE 's/^writes the ([a-z]+) programs into `bin\/`.*/\1/p' "$readme")
if [ "$said" != "${numbers[count]-$count}" ]; then
  echo "program_lists_check: README.md says it installs \"${said:-no count of}\" programs, the build records $count"
  status=1
fi
same "packaging/windows/README.txt" "$(sed -nE 's/^  bin\\([a-z]+)\.exe .*/\1/p' "$source_dir/packaging/windows/README.txt")"
# The Debian package's description names each of them.
description=$(sed -n '/^Description:/,/^$/p' "$source_dir/debian/control")
for program in $recorded; do
  grep -qw -- "$program" <<<"$description" ||
    { echo "program_lists_check: debian/control's description does not name $program" && status=1; }
done
same "the add_program() calls of the sources' folders" "$(cat "$source_dir"/*/CMakeLists.txt |
  sed -nE 's/^[[:space:]]*add_program\(([a-z]+)[[:space:]].*/\1/p')"

((status == 0)) && echo "program_lists_check: the README, its uninstall line, the Windows README and debian/control list the $count programs of the record"
exit $status
