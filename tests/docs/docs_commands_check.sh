#!/usr/bin/env bash
# Fails unless every command that the README, CONTRIBUTING.md and docs/
# show in a shell block names what exists: each preset (--preset, of the
# kind its command takes), each file of the sources (tests/, bench/, cmake/,
# man/, packaging/, docs/), and each build target (--target) and program or
# test program of a build (build/bin/, build/tests/, build/bench/) among
# those that the CMake files declare (so that one left out for want of a
# package, MPFR say, still counts).
# The README's own lines, and every line of the shell blocks of the rest,
# are run as written by tests/ci/fresh_machine.sh; this catches a name that a
# later change left behind, wherever it is shown. A command shown in a line
# of text (`cmake --workflow --preset coverage`, `tests/x.sh build`) must
# also stand as a line of a shell block, where that run finds it.
#
#   docs_commands_check.sh SOURCE_DIR
#   docs_commands_check.sh --lines SOURCE_DIR DOC...
#
# With --lines, it prints the lines of the documents' shell blocks alone,
# each without its comment: the commands that fresh_machine.sh runs.
set -uo pipefail

lines=
[ "${1:-}" = --lines ] && lines=yes && shift
source_dir=$1
cd "$source_dir" || exit 2

# The names of each kind of preset, and the targets that the CMake files
# declare.
presets_of() { "$@" --list-presets 2>/dev/null | sed -n 's/^  "\([^"]*\)".*/\1/p'; }
workflow_presets=$(presets_of cmake --workflow)
configure_presets=$(presets_of cmake)
build_presets=$(presets_of cmake --build)
test_presets=$(presets_of ctest)
targets=$(find . -path ./build\* -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) -print0 |
  xargs -0 sed -nE 's/^ *(add_executable|add_library|add_custom_target|add_program|add_process_test)\(([A-Za-z0-9_.-]+).*/\2/p')

status=0 checked=0
wrong() {
  echo "docs_commands_check: $1: $2"
  status=1
}
among() { grep -qxF -- "$1" <<<"$2"; }

# The commands of a document's shell blocks, a line each, without a
# console's prompt or its output.
commands_of() {
  awk '/^```(sh|console)$/ { block = $0; next }
       /^```/ { block = ""; next }
       block == "```sh" { print }
       block == "```console" && /^\$ / { sub(/^\$ /, ""); print }' "$1"
}

if [ -n "$lines" ]; then
  for doc in "${@:2}"; do commands_of "$doc"; done | sed 's/[[:space:]]*# .*$//'
  exit
fi

for doc in README.md CONTRIBUTING.md docs/*.md; do
  while IFS= read -r line; do
    # Each command of a line joined by && or |, its comment aside.
    line=${line%%#*}
    while IFS= read -r command; do
      read -ra words <<<"$command"
      for ((i = 0; i < ${#words[@]}; i++)); do
        word=${words[i]} next=${words[i + 1]:-}
        case $word in
        --preset)
          checked=$((checked + 1))
          case "${words[0]} ${words[1]:-}" in
          "cmake --workflow") among "$next" "$workflow_presets" || wrong "$doc" "no workflow preset $next" ;;
          "cmake --build") among "$next" "$build_presets" || wrong "$doc" "no build preset $next" ;;
          ctest*) among "$next" "$test_presets" || wrong "$doc" "no test preset $next" ;;
          *) among "$next" "$configure_presets" || wrong "$doc" "no configure preset $next" ;;
          esac ;;
        --target)
          checked=$((checked + 1))
          among "$next" "$targets" || wrong "$doc" "no build target $next" ;;
        tests/* | bench/* | cmake/* | man/* | packaging/* | docs/* | -DCMAKE_TOOLCHAIN_FILE=*)
          checked=$((checked + 1))
          file=${word#-DCMAKE_TOOLCHAIN_FILE=}
          [ -e "$file" ] || wrong "$doc" "no file $file" ;;
        build/bin/* | build/tests/* | build/bench/*)
          checked=$((checked + 1))
          among "${word##*/}" "$targets" || wrong "$doc" "no target makes $word" ;;
        esac
      done
    done < <(sed 's/&&/\n/g; s/|/\n/g' <<<"$line")
  done < <(commands_of "$doc")
done

# Commands within a line of text: a code span, joined where it breaks
# across lines, that starts with cmake, ctest, cpack, bash or a variable's
# setting, or is a script or program of the sources or of a build with its
# words after it.
blocks=$("$0" --lines . README.md CONTRIBUTING.md docs/*.md)
for doc in README.md CONTRIBUTING.md docs/*.md; do
  while IFS= read -r span; do
    checked=$((checked + 1))
    among "$span" "$blocks" || wrong "$doc" "a command in its text stands in no shell block: $span"
  done < <(awk '/^```/ { fence = !fence; next } !fence' "$doc" | tr '\n' ' ' | grep -oE '`[^`]+`' | tr -d '`' |
    sed 's/  */ /g' | grep -E '^((cmake|ctest|cpack|bash) |[A-Z_]+=[^ ]* [^ ]|(tests|bench|build[a-z-]*)/[^ ]+ [^ ])')
done

[ "$status" = 0 ] && echo "docs_commands_check: the $checked presets, targets, files and commands that the docs name exist"
exit $status
