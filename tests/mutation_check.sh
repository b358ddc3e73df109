#!/usr/bin/env bash
# Plants each fault of the table below, one at a time, in a scratch copy of
# the sources, builds it and runs the tests (all but the package checks).
# Fails naming every fault that the tests let through, every fault that does
# not build, and every line of the table that no longer matches the code.
#
#   mutation_check.sh
set -uo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Four words a fault: the file, a line as it stands, the line with the fault,
# and what the fault does.
faults=(
  formattour/formattour.cpp
  '    if (std::fflush(stdout) == EOF || std::ferror(stdout)) {'
  '    if (std::fflush(stdout) == EOF) {'
  'formattour trusts a later flush and misses a lost line'

  numberreport/fixedreport.cpp
  '    if (std::fflush(stdout) == EOF || std::ferror(stdout)) {'
  '    if (std::fflush(stdout) == EOF) {'
  'fixedreport trusts a later flush and misses a lost line'

  numberreport/numberreport.cpp
  '    if (std::fflush(stdout) == EOF || std::ferror(stdout)) {'
  '    if (std::fflush(stdout) == EOF) {'
  'numberreport trusts a later flush and misses a lost line'

  numberreport/numberreport.cpp
  '    if (std::ferror(stdin)) {'
  '    if (false) {'
  'numberreport takes a failed read for the end of the number'

  numberreport/numberreport.cpp
  '    } else if (numbers_read == 1) {'
  '    } else if (numbers_read != 0) {'
  'numberreport reports a number it never read'

  numberreport/report.cpp
  '        static_cast<float>(exact_square * base_value),'
  '        static_cast<float>(static_cast<float>(exact_square) * base_value),'
  'the cube is built from the rounded square'

  charcopy/charecho.cpp
  '    int current_char;'
  '    char current_char;'
  'charecho narrows the character value, so byte 255 ends the copy'

  charcopy/charecho.cpp
  '        if (putchar_unlocked(current_char) == EOF)'
  '        if (putchar_unlocked(current_char) == EOF && false)'
  'charecho goes on writing into a failed output'

  charcopy/charecho.cpp
  '    if (std::ferror(stdin)) {'
  '    if (false) {'
  'charecho takes a read error for the end of its input'

  charcopy/charecho.cpp
  '    if (std::fflush(stdout) == EOF || std::ferror(stdout)) {'
  '    if (std::fflush(stdout) == EOF) {'
  'charecho trusts a later flush and misses lost output'

  charcopy/charecho.cpp
  '    if (input.kind == file_kind::regular && same_file(input, identity_of(stdout)) && std::getchar() != EOF) {'
  '    if (input.kind == file_kind::regular && false) {'
  'charecho copies a file onto itself without end'

  charcopy/filecopy.cpp
  '    int current_char;'
  '    char current_char;'
  'filecopy narrows the character value, so byte 255 ends the copy'

  charcopy/filecopy.cpp
  '        if (std::scanf("%63s", question.name) == 1)'
  '        if (std::scanf("%64s", question.name) == 1)'
  'filecopy reads a name one byte past its buffer'

  charcopy/filecopy.cpp
  '        if (std::ferror(stdin)) {'
  '        if (false) {'
  'filecopy takes a failed read for the end of a name'

  charcopy/filecopy.cpp
  '        if (next_char != EOF && !std::isspace(next_char)) {'
  '        if (false) {'
  'filecopy takes a name cut at 63 characters'

  charcopy/filecopy.cpp
  '    } else if ((source_file = std::fopen(source_name, "rb")) == nullptr ||'
  '    } else if ((source_file = std::fopen(source_name, "r+b")) == nullptr ||'
  'filecopy opens the source for writing too'

  charcopy/filecopy.cpp
  '               (source = identity_of(source_file)).kind == file_kind::directory) {'
  '               (source = identity_of(source_file)).kind == file_kind::unknown) {'
  'filecopy takes a folder for a source'

  charcopy/filecopy.cpp
  '    } else if (source.kind == file_kind::pipe && same_file(source, identity_of(stdin))) {'
  '    } else if (false) {'
  'filecopy copies the pipe that held the names'

  charcopy/filecopy.cpp
  '    } else if (same_file(source, output = identity_of(output_name))) {'
  '    } else if (same_file(source, output = identity_of(output_name)) && false) {'
  'filecopy truncates a source named twice'

  charcopy/filecopy.cpp
  '    } else if (output.kind == file_kind::regular && same_file(output, identity_of(stdout))) {'
  '    } else if (false) {'
  'filecopy copies into its own standard output'

  charcopy/filecopy.cpp
  '            if (putc_unlocked(current_char, output_file) == EOF)'
  '            if (putc_unlocked(current_char, output_file) == EOF && false)'
  'filecopy goes on writing into a failed output'

  charcopy/filecopy.cpp
  '        if (read_failed) {'
  '        if (read_failed && false) {'
  'filecopy reports a failed read as a copy'

  charcopy/filecopy.cpp
  '        } else if (std::fflush(output_file) == EOF || std::ferror(output_file) || std::fclose(output_file) == EOF) {'
  '        } else if (std::fclose(output_file) == EOF) {'
  'filecopy reports a failed write as a copy'

  charcopy/filecopy.cpp
  '    if (std::fflush(stdout) == EOF || std::ferror(stdout))'
  '    if (std::fflush(stdout) == EOF)'
  'filecopy trusts a later flush and misses a lost message'

  charcopy/platform.h
  '    return a.kind != file_kind::unknown && a.kind == b.kind && a.volume == b.volume && a.index[0] == b.index[0] &&'
  '    return a.kind != file_kind::unknown && a.kind == b.kind && a.index[0] == b.index[0] &&'
  'the same-file check compares inode numbers alone'

  charcopy/platform.h
  'inline void writes_to_closed_pipes_fail() { std::signal(SIGPIPE, SIG_IGN); }'
  'inline void writes_to_closed_pipes_fail() {}'
  'filecopy is ended by SIGPIPE before it tells how the copy went'
)

mkdir "$work/src"
tar -C "$source_dir" --exclude='./build*' --exclude='./.git' -cf - . | tar -C "$work/src" -xf -
cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  >"$work/log" 2>&1 && cmake --build "$work/build" >>"$work/log" 2>&1 &&
  ctest --test-dir "$work/build" -LE package -j 4 >>"$work/log" 2>&1 ||
  { cat "$work/log"; echo "mutation_check: the unchanged sources do not build or pass"; exit 1; }

failures=0
for ((i = 0; i < ${#faults[@]}; i += 4)); do
  file=${faults[i]} line=${faults[i + 1]} changed=${faults[i + 2]} what=${faults[i + 3]}
  path=$work/src/$file
  text=$(<"$path")
  count=$(grep -cxF -- "$line" "$path")
  if [ "$count" != 1 ]; then
    echo "STALE     $file: the line is there $count times: $line"
    failures=$((failures + 1))
    continue
  fi
  cp "$path" "$work/original"
  printf '%s\n' "${text/"$line"/"$changed"}" >"$path"
  if ! cmake --build "$work/build" >"$work/log" 2>&1; then
    echo "NO BUILD  $what"
    failures=$((failures + 1))
  elif ctest --test-dir "$work/build" -LE package -j 4 --timeout 60 >"$work/log" 2>&1; then
    echo "SURVIVED  $what"
    failures=$((failures + 1))
  else
    echo "caught    $what: $(grep -o '[0-9]* tests failed' "$work/log")"
  fi
  cp "$work/original" "$path"
done
cmake --build "$work/build" >/dev/null 2>&1

planted=$((${#faults[@]} / 4))
echo "$planted faults planted, $failures not caught; each caught one counts as passed"
echo "mutation_check: $((planted - failures)) passed, $failures failed"
[ "$failures" = 0 ]
