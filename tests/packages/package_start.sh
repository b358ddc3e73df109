# What the package checks share, sourced by them once they have set check,
# their name, and build, the build tree: the programs that it records,
# filecopy's lines when a copy succeeds, a folder of their own to work in,
# fail (which names the check), the packages that cpack makes of the build,
# in packages/, and runs_from, which runs the unpacked programs.
# shellcheck shell=sh disable=SC2034,SC2154 # check and build: the caller's; programs: for it
. "$(dirname "$0")/../support/messages.sh"
. "$(dirname "$0")/../support/records.sh"

programs=$(recorded_programs "$build")
expected="$(message source_prompt)$(message output_prompt)$(message copied_line)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail() {
  echo "$check: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >/dev/null

# runs_from BIN SUFFIX LINE_END WORD...: formattour of BIN writes its 35
# lines, and filecopy copies a file whose bytes a text stream could change
# (CR LF, a lone CR, ^Z), byte for byte, and says so, its line ending in
# LINE_END; each program named with SUFFIX and run by the WORDs.
runs_from() {
  bin=$1 suffix=$2 line_end=$3
  shift 3
  lines=$("$@" "$bin/formattour$suffix" </dev/null | wc -l)
  [ "$lines" -eq 35 ] || fail "$bin/formattour$suffix wrote $lines lines"
  printf 'A\nB\r\nC\032D\rE\n' >source
  rm -f copy
  said=$(echo "source copy" | "$@" "$bin/filecopy$suffix")
  [ "$said" = "$expected$line_end" ] || fail "$bin/filecopy$suffix wrote: $said"
  cmp -s source copy || fail "$bin/filecopy$suffix did not copy the file exactly"
}
