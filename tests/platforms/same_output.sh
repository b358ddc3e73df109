#!/bin/sh
# Runs a program built here and a command that runs its namesake built for
# another target, and fails, showing where they differ, unless both succeed
# and write the same lines to standard output (a Windows program ends each
# with CR LF).
#
#   same_output.sh PROGRAM COMMAND...
set -u

[ $# -ge 2 ] || { echo "usage: $0 PROGRAM COMMAND..." >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

program=$1
shift
"$program" >"$work/here" || { echo "same_output.sh: $program failed" >&2; exit 1; }
"$@" >"$work/output" || { echo "same_output.sh: $* failed" >&2; exit 1; }
sed 's/\r$//' "$work/output" >"$work/there"
if ! cmp -s "$work/here" "$work/there"; then
  diff "$work/here" "$work/there" | head -n 40
  exit 1
fi
echo "same_output.sh: the same $(wc -l <"$work/here") lines"
