#!/usr/bin/env bash
# Plants faults in the programs, one at a time, in a scratch copy of the
# sources, builds the programs from it and runs the tests of the program
# that the fault is planted in against them: the test programs of a build
# tree, told where the programs are (--programs), or, for a unit test built
# from the programs' code, the same test built from the copy. A fault whose
# tests are those of a cross target (win64/, win64-ucrt/, musl/) is built
# with that target's toolchain and tested as the target's programs are (the
# Windows ones under Wine), with the test programs of a build tree that has
# the target among its CROSS_TARGETS. The faults of each target are planted
# at the same time as the others, each in a scratch copy of its own.
#
# The faults: those written by hand in tests/mutation/planted_faults.sh, each a
# regression that a test once missed; with --generated all, instead, every
# fault of tests/mutation/generated_faults.sh (the standard kinds over every line of
# the programs); with --generated N, the hand-written ones and N of the
# generated ones, sampled by the commit, listed ones too: a sampled fault
# that survives fails the check unless it is listed as an equivalent.
#
# Before the faults, each selection of tests must pass against the unchanged
# copy, in the same run: a fault is caught only when a test of its selection
# that passed there fails by name (a crash of the test program, or a
# selection that fails for some other cause, catches nothing). It counts
# the faults planted, caught and survived, and those not planted, with the
# reason (a line of the table that no longer matches the code, a fault that
# does not build, a target that cannot be built or run here, a group whose
# planting ended before its last fault), and fails unless every fault was
# planted and caught. A generated fault may instead survive as an
# equivalent of the program, where tests/mutation/equivalent_faults.sh says why no
# input can tell it apart; one that it lists for its cost must be caught
# (by a count); one that does not build, or builds only with a warning of
# undefined behaviour, in any tree (Release, Debug, natively sanitize) of
# any group that it comes to, is counted as not built (a fault that one of
# them builds is planted in it, and judged there). The list itself is checked
# in every run that is not --only: an entry that names a line standing
# twice without its number, or that a build which compiles its file no
# longer generates, fails it, as two entries whose faults build the same
# programs do in the whole sweep. With
# --only TEXT, only the faults whose description holds TEXT, or any TEXT of
# several --only, are planted (one fault alone, while mending it or its
# tests).
#
# With --changes N (CI's way), beside every fault written by hand and
# the sample, every generated fault that the last N commits touched: on a
# line of the programs that they changed, or of an entry of the lists of
# equivalents and costs that they added or changed; uncommitted changes
# count as the last commit's. --list prints the faults that would be
# planted, a description a line after why ("change: " for a fault that the
# change touched, "all: " for one chosen otherwise), and plants none.
#
#   mutation_check.sh [--only TEXT]... [--generated all|N] [--changes N] [--list] BUILD_DIR
set -uo pipefail

only='' generated='' changes='' list=''
while (($# > 1)); do
  case $1 in
  --only) only+=${only:+$'\n'}$2 && shift ;;
  --generated) generated=$2 && shift ;;
  --changes) changes=$2 && shift ;;
  --list) list=yes ;;
  *) break ;;
  esac
  shift
done
if (($# != 1)) || ! [[ -z $generated || $generated == all || $generated =~ ^[1-9][0-9]*$ ]] ||
   ! [[ -z $changes || ( $changes =~ ^[1-9][0-9]*$ && $generated =~ ^[1-9] ) ]]; then
  echo "usage: $0 [--only TEXT]... [--generated all|N] [--changes N] [--list] BUILD_DIR" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# A generated input that catches a fault is not made smaller: shrinking
# runs the programs again and again, each run of a hanging fault a timeout.
export RC_PARAMS="${RC_PARAMS:+$RC_PARAMS }noshrink=1"
build_dir=$(realpath "$1")
work=$(mktemp -d)

# The programs, as the build records them; the test programs that its tests
# run, and the tree that builds them: its own, or another's
# (TEST_PROGRAMS_OF).
# shellcheck source=../support/records.sh
. "$source_dir/tests/support/records.sh"
mapfile -t programs < <(recorded_programs "$build_dir")
tests_dir=$(recorded_test_programs "$build_dir") && [ -n "$tests_dir" ] || {
  echo "mutation_check: $build_dir records no folder of its test programs (configure it again)" >&2
  exit 2
}
test_tree=${tests_dir%/tests}

# What Ninja says of each test program of the tree that builds them (ninja
# -t query: what it is linked from, what it depends on), asked once, here:
# a query that fails cannot tell, and stops the check. Taken for "no", a
# unit test would run unchanged against every fault. A name without an
# entry is no test program of the tree: those that the tree records that
# it builds, not whatever lies in tests/ (another configuration's
# leftovers).
declare -A test_program_query=()
mapfile -t executables < <(recorded_executables "$test_tree") && ((${#executables[@]})) || {
  echo "mutation_check: $test_tree records no programs of its tests (configure it again)" >&2
  exit 2
}
for test_program in "${executables[@]}"; do
  [ -f "$tests_dir/$test_program" ] || continue
  test_program_query[$test_program]=$(ninja -C "$test_tree" -t query "tests/$test_program" 2>&1) || {
    echo "mutation_check: Ninja cannot tell how tests/$test_program is built: ${test_program_query[$test_program]}" >&2
    exit 2
  }
done
unset test_program
# Whether a test program links code of the programs' own (a unit test), as
# the build tree links it: such a test is built from the scratch copy.
links_program_code() {
  grep -E '^ +\| [a-z_]+/lib[a-z_]+\.a$' <<<"${test_program_query[$1]-}" | grep -v ' tests/' >/dev/null
}

# The group of a fault, from its tests (the first of their alternatives,
# A || B): native or a cross target; and whether a group's programs are
# Windows ones, as the build says.
group_of() {
  local first=${1%% || *}
  if [[ $first == */* && ${first%%/*} != *=* ]]; then echo "${first%%/*}"; else echo native; fi
}
is_windows() { [ "$1" != native ] && recorded_runner_flags "$build_dir" "$1" | grep -qx -- --system=windows; }

# The faults: tests/mutation/planted_faults.sh sets injected and faults;
# tests/mutation/generated_faults.sh sets faults and unplanted;
# tests/mutation/equivalent_faults.sh sets equivalents.
# shellcheck source=test_lists.sh
. "$source_dir/tests/support/test_lists.sh"
# shellcheck source=equivalent_faults.sh
. "$source_dir/tests/mutation/equivalent_faults.sh"
# Each listed fault's key (its file, line and fault) gives its entry ("e N"
# an equivalent, "c N" a cost, N its place in its list) and why.
declare -A equivalent=() cost=() entry_of=()
list_entries() {
  local -n list=$1 of_kind=$2
  local i fault
  for ((i = 0; i < ${#list[@]}; i += 4)); do
    while IFS= read -r fault; do
      # shellcheck disable=SC2034 # of_kind names the caller's array
      of_kind["${list[i]}|${list[i + 1]}|$fault"]=${list[i + 3]}
      entry_of["${list[i]}|${list[i + 1]}|$fault"]="$3 $((i / 4))"
    done <<<"${list[i + 2]}"
  done
}
list_entries equivalents equivalent e
list_entries costs cost c
# The key of fault INDEX among the equivalents: its source, line and fault;
# and where it is FILE:NUMBER, as a line that stands in its source more
# than once is listed, with the number.
key_of() { echo "${faults[$1]%:*}|${faults[$1 + 1]}|${faults[$1 + 2]}"; }
numbered_key_of() { echo "${faults[$1]}|${faults[$1 + 1]}|${faults[$1 + 2]}"; }
# Why fault INDEX is an equivalent, or a cost, if it is listed as one; and
# its entry.
reason_of() {
  local numbered key
  numbered=$(numbered_key_of "$1") key=$(key_of "$1")
  echo "${equivalent[$numbered]-${equivalent[$key]-}}"
}
cost_of() {
  local numbered key
  numbered=$(numbered_key_of "$1") key=$(key_of "$1")
  echo "${cost[$numbered]-${cost[$key]-}}"
}
listed_entry_of() {
  local numbered key
  numbered=$(numbered_key_of "$1") key=$(key_of "$1")
  echo "${entry_of[$numbered]-${entry_of[$key]-}}"
}
faults=() unplanted=()
if [ "$generated" != all ]; then
  # shellcheck source=planted_faults.sh
  . "$source_dir/tests/mutation/planted_faults.sh"
  # Each program has faults that its own tests must catch.
  for program in "${programs[@]}"; do
    for ((i = 4; i < ${#faults[@]}; i += 5)); do
      [[ ${faults[i]} =~ ^([a-z0-9-]+/)?${program}_test= ]] && continue 2
    done
    echo "mutation_check: no fault is planted for the tests of $program (${program}_test)" >&2
    exit 1
  done
fi

# The window of --changes: the commit that many commits back, whose tree
# the lines and entries changed since are told against (the empty tree
# where the history is shorter).
if [ -n "$changes" ]; then
  if ! git -C "$source_dir" rev-parse -q --verify HEAD >/dev/null; then
    echo "mutation_check: git tells no history in $source_dir: what changed cannot be told" >&2
    exit 2
  fi
  base=$(git -C "$source_dir" rev-parse -q --verify "HEAD~$changes^{commit}" 2>/dev/null) ||
    base=$(git -C "$source_dir" hash-object -t tree /dev/null) ||
    { echo "mutation_check: git cannot tell the commit $changes back" >&2 && exit 2; }
  echo "mutation_check: changes since ${base:0:12} ($changes commits)"
fi
# The numbers of the lines of FILE (of the sources) that the window
# changed, a number a line.
changed_lines() {
  local diff
  diff=$(git -C "$source_dir" diff -U0 "$base" -- "$1") || return 1
  sed -nE 's/^@@ [^+]*\+([0-9]+)(,([0-9]+))? @@.*/\1 \3/p' <<<"$diff" |
    while read -r start length; do
      for ((k = start; k < start + ${length:-1}; k++)); do echo "$k"; done
    done
}
# The entries of a list (tests/NAME.sh's array ARRAY, WORDS words an entry)
# as they stand, and as the window's base had them: an entry a line; none
# where the file did not hold the list (not this run's array of that name).
entries_of() {
  # shellcheck disable=SC1090 # the list, as it stands or stood
  (unset "$2"; . "$1" >/dev/null 2>&1; local -n list=$2; local i
   for ((i = 0; i + $3 <= ${#list[@]}; i += $3)); do printf '%q ' "${list[@]:i:$3}"; echo; done)
}
entries_before() {
  local file
  file=$(mktemp)
  git -C "$source_dir" show "$base:$1" >"$file" 2>/dev/null
  entries_of "$file" "$2" "$3"
  rm -f "$file"
}
declare -A changed_in=()
if [ -n "$generated" ]; then
  planted=("${faults[@]}")
  # shellcheck source=generated_faults.sh
  . "$source_dir/tests/mutation/generated_faults.sh"
  # What the build generates, for the check of the list at the end: each
  # fault's key, and the files that no target of the build compiles.
  declare -A made=()
  for ((i = 0; i < ${#faults[@]}; i += 5)); do
    made["$(key_of "$i")"]=1 made["$(numbered_key_of "$i")"]=1
  done
  uncompiled=$(printf '%s\n' "${unplanted[@]}" | sed 's/: .*//')
  if [ "$generated" != all ]; then
    # The sample: the generated faults in the order of a checksum of the
    # commit and their description, the first N, listed ones among them.
    # (Sources without a repository, unpacked from a tarball, sample alike.)
    commit="no commit"
    if [ -e "$source_dir/.git" ]; then
      commit=$(git -C "$source_dir" rev-parse HEAD) ||
        { echo "mutation_check: git cannot tell the commit that draws the sample" >&2 && exit 2; }
    fi
    mapfile -t order < <(for ((i = 0; i < ${#faults[@]}; i += 5)); do
      echo "$(printf '%s %s' "$commit" "${faults[i + 3]}" | cksum | cut -d ' ' -f 1) $i"
    done | sort -n | head -n "$generated" | cut -d ' ' -f 2)
    echo "mutation_check: $((${#faults[@]} / 5)) faults generated; ${#order[@]} sampled by commit $commit"
    # By source, so that two machines' runs compare at a glance.
    for ((i = 0; i < ${#faults[@]}; i += 5)); do echo "${faults[i]%:*}"; done | uniq -c |
      awk '{ printf "%s%s %d", (NR > 1 ? ", " : "mutation_check: generated by source: "), $2, $1 } END { print "" }'
    for line in "${unplanted[@]}"; do echo "mutation_check: none generated for $line"; done
    # With --changes, beside them, every generated fault on a line that the
    # window changed, or of an entry of the lists of equivalents and costs
    # that it added or changed.
    if [ -n "$changes" ]; then
      declare -A in_order=() touched_by_change=()
      for i in "${order[@]}"; do in_order[$i]=1; done
      changed_keys=$(for list in equivalents costs; do
        grep -vxF -f <(entries_before tests/mutation/equivalent_faults.sh $list 4) \
          <(entries_of "$source_dir/tests/mutation/equivalent_faults.sh" $list 4)
      done)
      touched_generated=0
      for ((i = 0; i < ${#faults[@]}; i += 5)); do
        file=${faults[i]%:*} number=${faults[i]##*:}
        [ -n "${changed_in[$file]+set}" ] || changed_in[$file]=$(changed_lines "$file") ||
          { echo "mutation_check: git cannot tell what changed in $file" >&2 && exit 2; }
        if [ -z "${in_order[$i]-}" ] && { grep -qxF -- "$number" <<<"${changed_in[$file]}" ||
             { [ -n "$changed_keys" ] && [ -n "$(listed_entry_of "$i")" ] &&
               grep -qF -- "$(printf '%q ' "${faults[i + 1]}")" <<<"$changed_keys"; }; }; then
          order+=("$i") && touched_generated=$((touched_generated + 1)) && touched_by_change[$i]=1
        fi
      done
      echo "mutation_check: and $touched_generated generated faults that the change touched"
    fi
    sample=() why_chosen=()
    for ((i = 0; i < ${#planted[@]}; i += 5)); do why_chosen+=(all); done
    for i in "${order[@]}"; do
      sample+=("${faults[@]:i:5}")
      if [ -n "${touched_by_change[$i]-}" ]; then why_chosen+=(change); else why_chosen+=(all); fi
    done
    faults=("${planted[@]}" "${sample[@]}") unplanted=()
  fi
fi

if [ -n "$only" ]; then
  chosen=() chosen_why=()
  mapfile -t texts <<<"$only"
  for ((i = 0; i < ${#faults[@]}; i += 5)); do
    for text in "${texts[@]}"; do
      [[ ${faults[i + 3]} == *"$text"* ]] && chosen+=("${faults[@]:i:5}") && chosen_why+=("${why_chosen[i / 5]-all}") &&
        break
    done
  done
  ((${#chosen[@]})) || { echo "mutation_check: no fault's description holds: ${texts[*]}" >&2; exit 2; }
  faults=("${chosen[@]}") why_chosen=("${chosen_why[@]}")
  mapfile -t unplanted < <(printf '%s\n' "${unplanted[@]}" | grep -F -f <(printf '%s\n' "${texts[@]}"))
fi
if [ -n "$list" ]; then
  rm -rf "$work"
  for ((i = 0; i < ${#faults[@]}; i += 5)); do echo "${why_chosen[i / 5]-all}: ${faults[i + 3]}"; done
  exit 0
fi

# The words that run a Windows group's programs, in its own Wine session.
wine_words() { runner_flags "$1" | sed -n 's/^--wrapper=//p'; }
# wine_session start|stop GROUP: the group's own Wine session, started or
# stopped with the words that run its programs.
wine_session() {
  local words
  mapfile -t words < <(wine_words "$2")
  "$source_dir/tests/platforms/wine_session.sh" "$1" "${words[@]}"
}
cleanup() {
  local wine group
  for wine in "$work"/*/wine; do
    group=${wine%/wine} && group=${group##*/}
    [ -d "$wine" ] && wine_session stop "$group" >/dev/null 2>&1
  done
  rm -rf "$work"
}
trap cleanup EXIT

# The flags that tell the test runner where a group's programs are and what
# they are: those that the build wrote for the target (cross-targets.cmake),
# with the group's own programs and, on Windows, its own Wine session.
runner_flags() {
  local group=$1 flag
  echo "--programs=$work/$group/$tree/bin"
  [ "$group" = native ] && return
  while IFS= read -r flag; do
    case $flag in
    --programs=*) ;;
    --wrapper=WINEPREFIX=*) echo "--wrapper=WINEPREFIX=$work/$group/wine" ;;
    --wrapper=XDG_RUNTIME_DIR=*) echo "--wrapper=XDG_RUNTIME_DIR=$work/$group/wine" ;;
    *) echo "$flag" ;;
    esac
  done < <(recorded_runner_flags "$build_dir" "$group")
}

# Why a group's faults cannot be planted here, if they cannot.
unavailable() {
  local group=$1
  if [ "$group" != native ] && [ ! -d "$build_dir/$group" ]; then
    echo "$build_dir was configured without the $group target (CROSS_TARGETS)"
  fi
}

# The trees that a group builds its copy in, each the build of a preset
# that ships: the Release build (build/, the default preset) first; where
# it refuses a fault, the Debug one (debug/, at -O0), whose compiler runs
# none of the optimizer's analyses that the warnings of out of bounds come
# from; natively, then, the sanitize preset's (sanitize/, clang++ at -O1),
# another compiler with warnings of its own. The trees of a group, the one
# that a fault is planted in in tree.
trees_of() { echo build debug && [ "$1" != native ] || echo sanitize; }
preset_of() { case $1 in build) echo default ;; *) echo "$1" ;; esac; }
tree=build

# Prepares a group's copy, if the group has none, and builds its programs
# in the tree of tree (the stand-ins of the tests of a cross target, and the
# unit tests natively, are built by the first fault that needs them). A
# fault is a program as it builds, with warnings or without, but for a
# function that ends without its value, or code that a warning finds out of
# its object's bounds: that is no program (the project's own builds refuse
# it), and does not build.
prepare() {
  local group=$1 dir=$work/$1 flags=(-DBUILD_TESTING=ON)
  if [ ! -d "$dir/src" ]; then
    mkdir -p "$dir/src"
    tar -C "$source_dir" --exclude='./build*' --exclude='./.git' -cf - . | tar -C "$dir/src" -xf -
  fi
  [ "$group" = native ] || flags=(-DCMAKE_TOOLCHAIN_FILE="$dir/src/cmake/toolchains/$group.cmake")
  CXXFLAGS="-Werror=return-type -Werror=array-bounds -Werror=stringop-overflow -Werror=stringop-overread" \
    cmake -S "$dir/src" --preset "$(preset_of "$tree")" -B "$dir/$tree" -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF \
    "${flags[@]}" && cmake --build "$dir/$tree" --target "${programs[@]}" ||
    return 1
  if is_windows "$group" && [ ! -d "$dir/wine" ]; then
    wine_session start "$group"
  fi
}

# Runs the tests of a selection, with more GoogleTest flags; fails when one
# fails (at the first, with --gtest_fail_fast).
run_tests() {
  local status=0 test program filter group
  for test in $1; do
    group=$(group_of "$test")
    program=${test#"$group"/} && program=${program%%=*} filter=${test#*=}
    # Less the tests that cannot apply to the group's programs, as the build
    # registers them.
    filter+=$(recorded_not_registered "$build_dir" "$group")
    local path=$tests_dir/$program
    [ "$group" = native ] && links_program_code "$program" && path=$work/native/$tree/tests/$program
    # shellcheck disable=SC2046 # the flags are words
    "$path" --gtest_filter="$filter" --gtest_brief=1 "${@:2}" $(runner_flags "$group") || {
      status=1
      [[ " ${*:2} " == *" --gtest_fail_fast "* ]] && break
    }
  done
  return $status
}

# The full names of the tests of a selection, a line each; fails where a
# test program of it has none that its filter matches: it would catch
# nothing, and pass.
tests_of() {
  local test listed
  for test in $1; do
    listed=$(run_tests "$test" --gtest_list_tests) && grep -q '^  ' <<<"$listed" || return 1
    gtest_names <<<"$listed"
  done
}

# The tests that a run's output names as failed.
failed_in() { sed -n 's/^\[  FAILED  \] \([^ ,]*\.[^ ,]*\).*/\1/p' "$1" | sort -u; }

# What the build of a selection makes, a target a line: the programs,
# natively the unit tests among its test programs, and for a cross target
# whose tests include windows_test, everything (its stand-ins too): all.
targets_of() {
  local test
  printf '%s\n' "${programs[@]}"
  if [ "$(group_of "$1")" = native ]; then
    for test in $1; do
      links_program_code "${test%%=*}" && echo "${test%%=*}"
    done
  elif [[ $1 == */windows_test* ]]; then
    echo all
  fi
  return 0
}

# Builds what a selection's tests run.
build_for() {
  local targets
  mapfile -t targets < <(targets_of "$1" | sort -u)
  cmake --build "$work/$(group_of "$1")/$tree" --target "${targets[@]}"
}

# The checksums of the files that a selection's build makes ("SUM PATH" a
# line), which its tests run.
checksums() {
  local build target path
  build=$work/$(group_of "$1")/$tree
  for target in $(targets_of "$1" | sort -u); do
    if [ "$target" = all ]; then
      find "$build/bin" -type f
    else
      for path in "$build/bin/$target" "$build/bin/$target.exe" "$build/tests/$target"; do
        [ -f "$path" ] && echo "$path"
      done
    fi
  done | sort -u | xargs sha256sum
}

# Whether a fault's build made the same files as the unchanged sources (as
# the baseline recorded them in unchanged): then no test can tell it apart
# on this group, and none is run.
same_build() {
  local sums sum path
  sums=$(checksums "$1")
  while read -r sum path; do
    [ "${unchanged[$path]-}" = "$sum" ] || return 1
  done <<<"$sums"
}

# Runs each test program of a selection (each word of it) that has not yet
# run on the group once against its unchanged copy, keeping the names of
# the tests that passed in a file a word, and how long it took in
# microseconds, in the file baseline ("WORD MICROSECONDS FILE" a line); and
# the checksums of what the build made, in unchanged. Fails, with the
# output, where a test program fails or selects no test.
baseline() {
  local dir=$work/$1 word start sum path new=()
  mkdir -p "$dir/$tree.passed"
  touch "$dir/$tree.baseline"
  for word in $2; do
    [ -n "$(baseline_of "$word")" ] || new+=("$word")
  done
  ((${#new[@]})) || return 0
  build_for "$2" >"$dir.log" 2>&1 || { cat "$dir.log"; return 1; }
  while read -r sum path; do unchanged[$path]=$sum; done < <(checksums "$2")
  for word in "${new[@]}"; do
    local file
    file=$dir/$tree.passed/$(wc -l <"$dir/$tree.baseline")
    tests_of "$word" >"$file" || { echo "its tests select none: $word"; return 1; }
    start=$EPOCHREALTIME
    run_tests "$word" >"$dir.log" 2>&1 || { cat "$dir.log"; return 1; }
    echo "$word $((${EPOCHREALTIME//[.,]/} - ${start//[.,]/})) $file" >>"$dir/$tree.baseline"
  done
}

# A selection's words, the quickest first, so that a fault is caught soon.
quickest_first() {
  local word
  for word in $1; do baseline_of "$word"; done | sort -k 2,2n | cut -d ' ' -f 1 | paste -sd ' '
}
# A word's line of the baseline.
baseline_of() { awk -v word="$1" '$1 == word' "$dir/$tree.baseline"; }

# The selection of a fault in a group: the alternative of its tests that
# it has come to (0 the first).
alternative() { awk -v n="$2" 'BEGIN { FS = " [|][|] " } { print $(n + 1) }' <<<"$1"; }
alternatives() { awk 'BEGIN { FS = " [|][|] " } { print NF }' <<<"$1"; }

# Plants the faults that come to a group's queue ($work/GROUP/queue, "INDEX
# ALTERNATIVE" a line), one at a time, as they come. It ends when its queue
# is read to its end and every group before it, the only ones that add to
# it, has ended.
plant_queue() {
  local group=$1 dir=$work/$1 taken=0 next
  while :; do
    next=$(sed -n "$((taken + 1))p" "$dir/queue")
    if [ -z "$next" ]; then
      ended_before "$group" || { sleep 1 && continue; }
      # What they added before they ended.
      next=$(sed -n "$((taken + 1))p" "$dir/queue")
      [ -n "$next" ] || break
    fi
    taken=$((taken + 1))
    # shellcheck disable=SC2086 # the index and the alternative
    plant $group $next
  done
}
ended_before() {
  local other
  for other in "${group_order[@]}"; do
    [ "$other" = "$1" ] && return 0
    [ -e "$work/$other/ended" ] || return 1
  done
}

# Readies the tree of tree for a fault of GROUP with the tests TESTS: the
# group's copy is prepared in it for its first fault, and each test
# program's baseline taken in it before its first fault. Writes to the
# tree's file why the group's faults cannot be planted in it, if they
# cannot, and to its file tests the fault's tests that it builds (the
# sanitize preset's leaves out those that do not apply under the
# sanitizers, as it records them).
ready() {
  local group=$1 tests=$2 dir=$work/$1 why='' word kept=()
  [ -f "$dir/$tree.why" ] && why=$(<"$dir/$tree.why")
  if [ -z "$why" ] && [ ! -d "$dir/$tree" ]; then
    why=$(unavailable "$group")
    if [ -z "$why" ] && ! prepare "$group" >"$dir.log" 2>&1; then
      cat "$dir.log"
      why="the unchanged sources do not build, or their programs do not start, for $group ($tree)"
    fi
  fi
  if [ "$tree" = sanitize ] && [ -z "$why" ]; then
    for word in $tests; do
      recorded_executables "$dir/$tree" | grep -qxF -- "${word%%=*}" && kept+=("$word")
    done
    tests=${kept[*]}
  fi
  echo "$tests" >"$dir/$tree.tests"
  if [ -z "$why" ] && [ -z "$tests" ]; then
    why="none of its tests applies to the $tree build"
  elif [ -z "$why" ] && ! baseline "$group" "$tests"; then
    why="the tests fail on the unchanged sources ($group, $tree)"
    # A Wine session started on a loaded machine may lack its services (its
    # volumes then have no serial number): the group's baseline is taken
    # once more in a session of its own started again, and said so.
    if is_windows "$group"; then
      echo "mutation_check: the baseline of $group failed; again, in its Wine session started anew" >&2
      wine_session stop "$group" >/dev/null 2>&1
      rm -rf "$dir/wine" "$dir/$tree.passed" "$dir/$tree.baseline"
      wine_session start "$group" >"$dir.log" 2>&1 &&
        baseline "$group" "$tests" && why=
    fi
  fi
  echo "$why" >"$dir/$tree.why"
}

# Plants fault INDEX with the tests of its alternative ALTERNATIVE on a
# group, and writes its verdict to the group's verdicts ("VERDICT SOURCE
# INDEX" a line): caught_GROUP, equivalent, same (a generated fault from
# which the last group's build made the same programs), unbuilt (a
# generated fault that no tree of any group builds), onward (it survived,
# or did not build, and goes on to the queue of its next alternative's
# group), survived, listed (an equivalent that a test told apart) or missed
# (not planted). A generated fault that a tree refuses is planted in the
# group's next tree.
#
#   plant GROUP INDEX ALTERNATIVE
plant() {
  local group=$1 i=$2 n=$3 dir=$work/$1 why
  local file=${faults[i]} line=${faults[i + 1]} changed=${faults[i + 2]} what=${faults[i + 3]}
  local all_tests tests last=no source=${faults[i]%:*} verdict
  all_tests=$(alternative "${faults[i + 4]}" "$n")
  (($(alternatives "${faults[i + 4]}") == n + 1)) && last=yes
  for tree in $(trees_of "$group"); do
    ready "$group" "$all_tests"
    why=$(<"$dir/$tree.why") tests=$(<"$dir/$tree.tests")
    verdict=$(plant_one) || true
    [ "$verdict" = unbuilt ] || break
  done
  tree=build
  [ "$verdict" = unbuilt ] && [ "$last" = no ] && verdict=onward
  echo "$verdict $source $i" >>"$dir/verdicts"
  if [ "$verdict" = onward ]; then
    echo "$i $((n + 1))" >>"$work/$(group_of "$(alternative "${faults[i + 4]}" $((n + 1)))")/queue"
  fi
}

# Plants the fault of plant's locals, runs its tests and puts the file back;
# prints a line, and writes its verdict to standard output's last line.
plant_one() {
  local path=$dir/src/$source number=${file##*:} count named reason word costly
  reason=$(reason_of "$i") costly=$(cost_of "$i")
  # Where it is planted: the group, and the tree where it is not the first.
  local at=$group
  [ "$tree" = build ] || at="$group ($tree)"
  if [ -n "$why" ]; then
    echo "NOT PLANTED  $what ($group): $why" >&2 && echo missed
    return
  fi
  if [ "$number" = "$file" ]; then
    count=$(grep -cxF -- "$line" "$path")
    if [ "$count" != 1 ]; then
      echo "NOT PLANTED  $what: the line is in $source $count times, not once: $line" >&2 && echo missed
      return
    fi
    number=$(grep -nxF -- "$line" "$path" | cut -d : -f 1)
  elif [ "$(sed -n "${number}p" "$path")" != "$line" ]; then
    echo "NOT PLANTED  $what: line $number of $source is not: $line" >&2 && echo missed
    return
  fi
  cp "$path" "$dir/original"
  changed=$changed awk -v n="$number" 'NR == n { print ENVIRON["changed"]; next } 1' "$dir/original" >"$path"
  newer_than_the_build "$path"
  if ! build_for "$tests" >"$dir.log" 2>&1; then
    if [ "$number" = "${file##*:}" ]; then
      echo "not built    $what ($group, $tree)" >&2 && echo unbuilt
    else
      echo "NOT PLANTED  $what: it does not build" >&2 && echo missed
    fi
  elif [ "$(quickest_first "$tests" | wc -w)" != "$(wc -w <<<"$tests")" ]; then
    echo "NOT PLANTED  $what: its tests have no baseline on $group" >&2 && echo missed
  elif same_build "$tests"; then
    if [ "$last" = no ]; then
      echo "same build   $what: $group builds the same programs from it" >&2 && echo onward
    elif [ "$number" = "${file##*:}" ]; then
      echo "equivalent   $what: $group, the last group tried, builds the same programs from it${reason:+ (its entry in the list of equivalents is not needed)}" >&2 && echo same
    else
      echo "SURVIVED     $what: $group builds the same programs from it" >&2 && echo survived
    fi
  elif run_tests "$(quickest_first "$tests")" --gtest_fail_fast >"$dir.log" 2>&1; then
    if [ "$last" = no ]; then
      echo "passed on    $what: not caught on $group" >&2 && echo onward
    elif [ -n "$reason" ]; then
      echo "equivalent   $what: $reason" >&2 && echo equivalent
      echo "$group $(checksums "$tests" | cut -d ' ' -f 1 | sha256sum | cut -d ' ' -f 1) $(listed_entry_of "$i")" \
        >>"$dir/equivalent_builds"
    elif [ -n "$costly" ]; then
      echo "SURVIVED     $what: listed for its cost, but no count of $at's tells it apart: $costly" >&2
      echo survived
    elif named=$(planted_again) && [ -n "$named" ]; then
      echo "caught       $what: $at's $named, once built again from clean (planted twice)" >&2
      echo "$what" >>"$work/planted_twice"
      echo "caught_$group"
    else
      echo "SURVIVED     $what (last on $group; built again from clean, it still passed)" >&2
      grep -E '^\[==========\]|^\[  PASSED  \]' "$dir.log" | sed 's/^/  /' >&2
      printf '  to list it as equivalent:\n  %q\n  %q\n  %q\n' "$source" "$line" "$changed" >&2
      echo survived
    fi
  elif named=$(failed_in "$dir.log" | grep -xF -f <(for word in $tests; do
    baseline_of "$word" | cut -d ' ' -f 3 | xargs cat
  done) | head -n 1) && [ -n "$named" ]; then
    if [ -n "$reason" ]; then
      echo "LISTED       $what: listed as equivalent, but $at's $named tells it apart" >&2 && echo listed
    elif [ -n "$costly" ]; then
      echo "cost         $what: $at's $named counts it" >&2 && echo cost
    else
      echo "caught       $what: $at's $named" >&2 && echo "caught_$group"
    fi
  else
    echo "SURVIVED     $what: its tests failed on $group, but none of them by name:" >&2
    tail -n 20 "$dir.log" >&2
    echo survived
  fi
  # Built again by the next fault's build, which finds the file newer.
  cp "$dir/original" "$path"
  newer_than_the_build "$path"
}

# A fault that survived its last group unlisted, built again from a clean
# build and tested again: the name of a test that catches it now, if one
# does. A survivor must not come from a build or a run that went wrong.
planted_again() {
  local word
  cmake --build "$dir/$tree" --target clean >"$dir.log" 2>&1 && build_for "$tests" >>"$dir.log" 2>&1 || return 0
  run_tests "$(quickest_first "$tests")" --gtest_fail_fast >"$dir.log" 2>&1 && return 0
  failed_in "$dir.log" | grep -xF -f <(for word in $tests; do baseline_of "$word" | cut -d ' ' -f 3 | xargs cat; done) |
    head -n 1
}

# Dates a planted file, or one put back, a second after the newest file of
# every tree of its group, so that each tree compiles it again whatever the
# clock did meanwhile: a file dated no later than its object in one tree
# would run that tree's tests against the programs of the fault before. (The
# trees share the group's copy: dated after the newest of the tree that was
# built last alone, a file put back could be older than the object that
# another tree made of the fault before.)
newer_than_the_build() {
  local newest trees=() each
  for each in $(trees_of "$group"); do
    [ -d "$dir/$each" ] && trees+=("$dir/$each")
  done
  newest=$(find "${trees[@]}" -type f -printf '%T@\n' | sort -n | tail -n 1)
  touch -d "@$(awk -v t="$newest" 'BEGIN { printf "%.9f", t + 1 }')" "$1"
}

# The groups, in the order that a fault's alternatives take them: native,
# then the cross targets of the build (as tests/mutation/generated_faults.sh orders
# them), then any other that a fault names (which cannot be planted here).
total=$((${#faults[@]} / 5))
declare -A first_group=() unchanged=()
for ((i = 0; i < ${#faults[@]}; i += 5)); do first_group[$i]=$(group_of "${faults[i + 4]}"); done
mapfile -t group_order < <(echo native
  { runner_targets "$build_dir"; printf '%s\n' "${first_group[@]}" | grep -vx native | sort -u; } | awk '!seen[$0]++')
for group in "${group_order[@]}"; do
  mkdir -p "$work/$group" && : >"$work/$group/queue" && : >"$work/$group/verdicts"
done
for ((i = 0; i < ${#faults[@]}; i += 5)); do echo "$i 0" >>"$work/${first_group[$i]}/queue"; done
# Every group at once, each at its own pace; a group ends, whatever ends
# it, with the file ended, which the groups after it wait for.
for group in "${group_order[@]}"; do
  (trap 'touch "$work/$group/ended"' EXIT && plant_queue "$group") 2>&1 &
done
wait
for group in "${group_order[@]}"; do sed "s/\$/ $group/" "$work/$group/verdicts"; done >"$work/verdicts"
# A fault with no verdict, or that went on to a group that ended early, is
# missed.
declare -A verdict_of=()
while read -r verdict _ i _; do verdict_of[$i]=$verdict; done <"$work/verdicts"
for ((i = 0; i < ${#faults[@]}; i += 5)); do
  case ${verdict_of[$i]-} in
  "" | onward)
    echo "missed ${faults[i]%:*} $i ${first_group[$i]}" >>"$work/verdicts"
    echo "NOT PLANTED  ${faults[i + 3]}: its group's planting ended before it" ;;
  esac
done
for line in "${unplanted[@]}"; do echo "NOT PLANTED  $line"; done

# The counts, by source and in all, from each fault's last verdict; a fault
# is accounted for when caught (for its cost, where it is listed so),
# equivalent (listed, or building the same programs) or not built, and
# every one must be.
awk '{ last[$3] = $0 } END { for (i in last) print last[i] }' "$work/verdicts" | sort -k 2,2 -k 3,3n >"$work/final"
count() { grep -c "^$1 " "$2"; }
for source in $(cut -d ' ' -f 2 "$work/final" | sort -u); do
  grep " $source [0-9]* " "$work/final" | sed 's/^caught_[^ ]*/caught/' >"$work/of_source"
  by=$(grep -o "^caught_[^ ]*" <(grep " $source [0-9]* " "$work/final") | sed 's/^caught_//' | sort | uniq -c |
       awk '{ printf "%s%s %d", (NR > 1 ? ", " : ""), $2, $1 }')
  echo "mutation_check: $source: $(wc -l <"$work/of_source") faults, $(count caught "$work/of_source") caught${by:+ ($by)}," \
    "$(count cost "$work/of_source") caught by a count of their cost," \
    "$(count equivalent "$work/of_source") equivalent, $(count same "$work/of_source") building the same programs," \
    "$(count unbuilt "$work/of_source") not built," \
    "$(count survived "$work/of_source") survived"
done
sed -i 's/^caught_[^ ]*/caught/' "$work/final"
caught=$(count caught "$work/final") equivalent_count=$(count equivalent "$work/final") costs_count=$(count cost "$work/final")
unbuilt=$(count unbuilt "$work/final") survived=$(count survived "$work/final") same=$(count same "$work/final")
listed=$(count listed "$work/final") missed=$(($(count missed "$work/final") + ${#unplanted[@]}))
echo "mutation_check: $total faults: $((total - missed)) planted, $caught caught, $costs_count caught by a count of" \
  "their cost, $equivalent_count equivalent, $same building the same programs, $unbuilt not built," \
  "$survived survived, $listed listed as equivalent but told apart, $missed not planted"
status=0
if [ -s "$work/planted_twice" ]; then
  echo "mutation_check: $(wc -l <"$work/planted_twice") faults caught only when built again from clean, and tested again:"
  sed 's/^/mutation_check:   /' "$work/planted_twice"
fi
if ((caught + costs_count + equivalent_count + same + unbuilt != total || missed || listed)); then
  echo "mutation_check: not every fault was caught, or stands as an equivalent"
  status=1
fi

# The list of equivalents and costs, checked against what the build
# generates, over every generated fault or a sample alike: an entry whose
# line stands in its file more than once names its number; an entry that a
# build which compiles its file no longer generates is stale. An entry of a
# file that no target of this build compiles is not checked here.
if [ -n "$generated" ] && [ -z "$only" ]; then
  for key in "${!entry_of[@]}"; do
    file=${key%%|*} rest=${key#*|}
    line=${rest%%|*}
    if [ "$file" = "${file%:*}" ] && [ -f "$source_dir/$file" ] &&
       times=$(grep -cxF -- "$line" "$source_dir/$file") && ((times > 1)); then
      echo "mutation_check: listed without its line's number, but the line stands $times times in $file: ${key//|/ | }"
      status=1
    elif [ -z "${made[$key]-}" ] && grep -qxF -- "${file%:*}" <<<"$uncompiled"; then
      echo "mutation_check: not checked: no target of $build_dir compiles ${file%:*}: ${key//|/ | }"
    elif [ -z "${made[$key]-}" ]; then
      echo "mutation_check: listed, but no longer generated: ${key//|/ | }"
      status=1
    fi
  done
fi
# Over every generated fault, equivalents from which one target builds the
# same programs are one entry ("GROUP DIGEST e N" a line of each group's
# equivalent_builds).
if [ "$generated" = all ] && [ -z "$only" ]; then
  same_entries=$(cat "$work"/*/equivalent_builds 2>/dev/null | sort -u | awk '
    { build = $1 " " $2; if (!seen[build, $4]++) { n[build]++; entries[build] = entries[build] " " $4 } }
    END { for (build in n) if (n[build] > 1) print substr(build, 1, index(build, " ") - 1) ":" entries[build] }')
  if [ -n "$same_entries" ]; then
    while read -r group entries; do
      echo "mutation_check: equivalents from which ${group%:} builds the same programs, to be one entry:" \
        "entries $entries of tests/mutation/equivalent_faults.sh"
    done <<<"$same_entries"
    status=1
  fi
fi
exit $status
