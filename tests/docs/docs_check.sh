#!/usr/bin/env bash
# Fails unless every message that the pages and the docs quote is one that
# a program writes: each line of a page's DIAGNOSTICS list (its words as
# mandoc shows them, the names in it taken for whatever the program puts
# there), and each diagnostic quoted in the README or docs/ ("`filecopy:
# …`"), must match a message of the programs' sources (a string literal
# of words whose conversions, %s, %d, %.*s, stand for any text without a
# colon and a blank, so that "filecopy: %s: %s" stands for no message with
# more fields than two; perror's with its cause after it), and so must each
# diagnostic that a page's
# EXAMPLES show. Each paragraph is read whole, across its line breaks. A
# message reworded in the program alone fails here.
#
#   docs_check.sh SOURCE_DIR PROGRAMS_FILE PROGRAM_SOURCE...
set -euo pipefail

source_dir=$1 programs_file=$2
shift 2

# The programs' messages, as extended regular expressions, a line each.
patterns=$(mktemp)
trap 'rm -f "$patterns"' EXIT
for source; do
  { grep -o '"[^"]*"' "$source" || true; } | sed 's/^"//; s/"$//; s/\\n$//'
  # perror("what") writes "what: cause".
  { grep -o 'perror("[^"]*")' "$source" || true; } | sed 's/^perror("//; s/")$/: %s/'
done | sort -u |
  # A literal of conversions alone (a format of the tour) would match any text.
  awk '{ words = $0; gsub(/%[-+ #0-9.*]*[a-zA-Z]+/, "", words) } words ~ /[A-Za-z][A-Za-z][A-Za-z]/' |
  sed -e 's/%[-+ #0-9.*]*[a-z]*[sd]/\x01/g' -e 's/[][\.^$*+?(){}|\\/]/\\&/g' -e 's/\x01/([^:]|:[^ ])+/g' \
    -e 's/^/^/; s/$/$/' >"$patterns"

status=0 checked=0
check() { # WHERE QUOTE
  checked=$((checked + 1))
  if ! grep -qEf "$patterns" <<<"$2"; then
    echo "docs_check: $1 quotes a message that no program writes: $2"
    status=1
  fi
}

# The tags of each page's DIAGNOSTICS list: a line of the list's indent
# after a blank line, followed by a blank line or the tag's text, and no
# lead-in to a list (which ends with a colon).
for program in $(cat "$programs_file"); do
  page=$source_dir/man/$program.1
  while IFS= read -r tag; do
    check "man/$program.1" "$tag"
  done < <(mandoc -T ascii "$page" | sed 's/.\x08//g' | sed -n '/^DIAGNOSTICS/,/^[A-Z]/p' |
    awk 'prev == "" && /^     [^ \t]/ && $0 !~ /:$/ { tag = $0; prev = $0; next }
         tag != "" && ($0 == "" || /^      /) { sub(/^ +/, "", tag); print tag }
         { tag = ""; prev = $0 }')
done

# The diagnostics that each page's EXAMPLES show a program write: a line
# of an example that begins with a program's name and a colon.
programs_alternatives=$(paste -sd'|' "$programs_file")
for program in $(cat "$programs_file"); do
  while IFS= read -r line; do
    check "man/$program.1 (EXAMPLES)" "$line"
  done < <(mandoc -T ascii "$source_dir/man/$program.1" | sed 's/.\x08//g' | sed -n '/^EXAMPLES/,/^[A-Z]/p' |
    sed 's/^ *//' | grep -E "^($programs_alternatives): " || true)
done

# A document's paragraphs, each on one line after the number of the line
# it starts on and a colon, so that a quote or a figure that a line break
# cuts is read whole, the indent of a list's continued line aside; in a
# page, a macro line ends a paragraph too.
paragraphs() {
  awk '/^$/ || /^\./ { if (text != "") print start ":" text; text = ""; next }
       { line = $0; if (text != "") sub(/^[ \t]+/, "", line) }
       { if (text == "") { start = NR; text = line } else text = text " " line }
       END { if (text != "") print start ":" text }' "$1"
}

# The diagnostics that the README and docs/ quote: `PROGRAM: …`.
for doc in "$source_dir/README.md" "$source_dir"/docs/*.md; do
  while IFS= read -r quote; do
    # An ellipsis stands for the rest of the line.
    [[ $quote == *… ]] && quote=${quote%…}cause
    check "${doc#"$source_dir"/}" "$quote"
  done < <(paragraphs "$doc" | grep -oE "\`($programs_alternatives): [^\`]*\`" | sed 's/^`//; s/`$//')
done

# filecopy's name limit, where the pages and docs give it as a number.
limit=$(sed -n 's/^#define NAME_LIMIT \([0-9]*\)$/\1/p' "$@")
[ -n "$limit" ] || { echo "docs_check: no NAME_LIMIT in the programs' sources"; exit 1; }
while IFS=: read -r doc line number; do
  checked=$((checked + 1))
  if [ "$number" != "$limit" ]; then
    echo "docs_check: ${doc#"$source_dir"/}:$line gives the name limit as $number; filecopy's is $limit"
    status=1
  fi
done < <(for doc in "$source_dir/man/filecopy.1" "$source_dir/README.md" "$source_dir"/docs/*.md; do
  paragraphs "$doc" | awk -v doc="$doc" '{
    line = substr($0, 1, index($0, ":") - 1); text = substr($0, index($0, ":") + 1)
    while (match(text, /(longer than|at most|around|its first|since its first) [0-9]+/)) {
      phrase = substr(text, RSTART, RLENGTH); n = split(phrase, words, " ")
      print doc ":" line ":" words[n]; text = substr(text, RSTART + RLENGTH) } }'
done)

[ "$status" = 0 ] && echo "docs_check: the $checked messages and name limits that the pages and docs quote are the programs' own"
exit $status
