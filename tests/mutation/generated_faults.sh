# shellcheck shell=bash disable=SC2154 # source_dir, tests_dir, test_tree and programs: set by the check that sources it
# The faults that tests/mutation/mutation_check.sh --generated plants: the standard
# kinds of fault, applied to every line of the programs' sources, one place
# at a time. Sourced by it, with source_dir, build_dir, tests_dir (the
# test programs' folder), test_tree (the tree that builds them), programs
# and test_program_query (what Ninja says of each test program) set and
# tests/support/test_lists.sh sourced; sets faults, five words a
# fault as in planted_faults.sh, except that the file is FILE:LINE, the
# line's number, and unplanted, a line for each source that no target of
# the build compiles.
#
# A fault's tests are, for each group whose programs are built from its
# source (natively, then each cross target of the build with a C library of
# its own), every test
# program registered for that group that runs a program built from it, or
# that is built from it itself (the unit tests natively), with all their
# tests; the groups' selections are alternatives (" || "), tried in turn
# while the fault survives.

# The kinds of fault, three words a kind: its name, an extended regular
# expression, and what a match becomes (& is the match). They are tried on
# a line with its strings, characters and comments blanked out, so that
# they match code alone; a condition's negation and a deleted statement are
# kinds of their own, below.
fault_kinds=(
  'relation swapped' ' == ' ' != '
  'relation swapped' ' != ' ' == '
  'bound moved' ' < ' ' <= '
  'bound moved' ' <= ' ' < '
  'bound moved' ' > ' ' >= '
  'bound moved' ' >= ' ' > '
  'logic swapped' ' && ' ' || '
  'logic swapped' ' \|\| ' ' \&\& '
  'constant moved' '(^|[^0-9A-Za-z_.])(0|[1-9][0-9]*|0x[0-9A-Fa-f]+)([^0-9A-Za-z_.]|$)' 'plus one'
  'constant moved' '(^|[^0-9A-Za-z_])true([^0-9A-Za-z_]|$)' 'false'
  'constant moved' '(^|[^0-9A-Za-z_])false([^0-9A-Za-z_]|$)' 'true'
)

# The line with strings, characters and a trailing comment blanked out, the
# same length as the line: a match in it stands where it stands in the line.
blanked() {
  local line=$1 out='' i c quote=''
  for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [ -n "$quote" ]; then
      if [ "$c" = '\' ]; then
        out+=__ && i=$((i + 1))
        continue
      fi
      [ "$c" = "$quote" ] && quote= && out+=$c && continue
      out+=_
    elif [ "$c" = '"' ] || [ "$c" = "'" ]; then
      quote=$c && out+=$c
    elif [ "${line:i:2}" = // ]; then
      break
    else
      out+=$c
    fi
  done
  printf '%s' "$out"
}

# fault FILE NUMBER LINE CHANGED KIND: one fault, with the tests of FILE,
# described by the line it makes (the line it deletes, left an empty
# statement so that the code around it still builds).
fault() {
  local shown=$4
  [[ $shown =~ ^[[:space:]]*\;$ ]] && shown=$3
  faults+=("$1:$2" "$3" "$4" "$1:$2 $5: ${shown#"${shown%%[! ]*}"}" "${tests_of_source[$1]}")
}

# A line to leave alone (blank, a brace, a directive or a comment); an if
# or a while whose condition closes on its line (after an initializer, if it
# has one); a declaration.
plain_line='^[[:space:]]*(#|$|[{}]|//)'
condition_line='^([[:space:]]*(\}[[:space:]])?(else[[:space:]])?(if|while)[[:space:]]\(([^;]*;[[:space:]])?)(.*)\)([[:space:]]\{)?$'
declaration='^[[:space:]]*(([A-Za-z_:]+)[[:space:]]+)+(const[[:space:]]*)?[*&]?[[:space:]]*(const[[:space:]]+)?[a-z_][a-z_0-9]*[[:space:]]*(=|\[|\{|;)'

# The faults of one line.
faults_of_line() {
  local file=$1 number=$2 line=$3 code k pattern with start rest match at before value
  code=$(blanked "$line")
  [[ $code =~ $plain_line ]] && return
  for ((k = 0; k < ${#fault_kinds[@]}; k += 3)); do
    pattern=${fault_kinds[k + 1]} start=0
    while rest=${code:start} && [[ $rest =~ $pattern ]]; do
      match=${BASH_REMATCH[0]} with=${fault_kinds[k + 2]}
      before=${rest%%"$match"*}
      at=$((start + ${#before}))
      case $with in
      'plus one')
        value=${BASH_REMATCH[2]}
        match=${BASH_REMATCH[1]}$value
        if [[ $value == 0x* ]]; then value=$(printf '0x%X' $((value + 1))); else value=$((value + 1)); fi
        with=${BASH_REMATCH[1]}$value ;;
      true | false)
        match=${match%"${BASH_REMATCH[2]}"}
        with=${BASH_REMATCH[1]}$with ;;
      *) with=${with//\\/} ;;
      esac
      fault "$file" "$number" "$line" "${line:0:at}$with${line:at+${#match}}" "${fault_kinds[k]}"
      start=$((at + ${#match}))
    done
  done
  if [[ $code =~ $condition_line ]]; then
    local head=${BASH_REMATCH[1]} tail=${BASH_REMATCH[7]}
    local condition=${line:${#head}:${#line}-${#head}-${#tail}-1}
    fault "$file" "$number" "$line" "$head!($condition))$tail" 'condition negated'
  fi
  # A statement deleted: a whole one on its line that declares nothing.
  local opens=${code//[^(]/} closes=${code//[^)]/}
  if [[ $code =~ \;[[:space:]]*$ && ${#opens} == "${#closes}" && ( $code =~ ^[[:space:]]*return || ! $code =~ $declaration ) ]]; then
    fault "$file" "$number" "$line" "${line%%[! ]*};" 'statement deleted'
  fi
}

# What a target's build compiles a program from, a path a line.
sources_of_program() {
  local build=$1 program=$2 inputs
  [ -e "$build/build.ninja" ] || return 0
  inputs=$(ninja -C "$build" -t inputs "bin/$program") ||
    { echo "mutation_check: Ninja cannot tell what $build/bin/$program is built from" >&2 && exit 2; }
  grep -E "^$source_dir/[a-z_]+/[a-z_]+\.cpp\$" <<<"$inputs" || true
}

# The test programs (of GoogleTest's) that CTest runs for a group.
registered_test_programs() {
  local group=$1 labels=(-LE "^($(runner_targets "$build_dir" | paste -sd '|'))\$")
  [ "$group" = native ] || labels=(-L "^$group\$")
  # Of the test programs that the tests run (TEST_PROGRAMS_OF's, for the
  # process tests) or of the build's own (its unit tests, always built
  # there).
  registered_tests "$build_dir" "${labels[@]}" | awk -v dir="$tests_dir/" -v own="$build_dir/tests/" '
    { for (i = 0; i < 2; i++) { d = i ? own : dir
        if (index($2, d) == 1 && substr($2, length(d) + 1) ~ /^[a-z0-9_]+$/) { print substr($2, length(d) + 1); break } } }' |
    sort -u |
    while read -r test; do
      grep -q '/libgtest\.a$' <<<"${test_program_query[$test]-}" && echo "$test"
    done
}

# Whether a test program runs a program (depends on it), or is built from
# a source (links a library of the programs', a unit test, as
# links_program_code tells).
runs_program() { grep -qxE " +\|\| bin/$2" <<<"${test_program_query[$1]-}"; }
built_from() {
  local inputs
  links_program_code "$1" || return 1
  inputs=$(ninja -C "$test_tree" -t inputs "tests/$1") ||
    { echo "mutation_check: Ninja cannot tell what tests/$1 is built from" >&2 && exit 2; }
  grep -qxF -- "$2" <<<"$inputs"
}

faults=() unplanted=()
declare -A tests_of_source=() selections=()
# The groups: native, then the cross targets of the build with a C library
# of their own (musl, the Windows runtimes), whose programs take other
# paths; the other architectures run glibc's, the same code.
mapfile -t fault_groups < <(echo native && for target in $(runner_targets "$build_dir"); do
  recorded_runner_flags "$build_dir" "$target" | grep -qx -- --c-library=glibc || echo "$target"
done)
for group in "${fault_groups[@]}"; do
  dir=$build_dir && [ "$group" = native ] || dir=$build_dir/$group
  registered=$(registered_test_programs "$group") && [ -n "$registered" ] ||
    { echo "mutation_check: CTest tells no test program of $build_dir for $group" >&2 && exit 2; }
  prefix= && [ "$group" = native ] || prefix=$group/
  suffix= && ! is_windows "$group" || suffix=.exe
  selections=()
  for program in "${programs[@]}"; do
    program_sources=$(sources_of_program "$dir" "$program$suffix") || exit 2
    for source in $program_sources; do
      file=${source#"$source_dir"/}
      for test in $registered; do
        [[ " ${selections[$file]-} " == *" $prefix$test=* "* ]] && continue
        if runs_program "$test" "$program" || { [ "$group" = native ] && built_from "$test" "$source"; }; then
          selections[$file]+="${selections[$file]:+ }$prefix$test=*"
        fi
      done
    done
  done
  for file in "${!selections[@]}"; do
    tests_of_source[$file]+="${tests_of_source[$file]:+ || }${selections[$file]}"
  done
done
unset dir registered suffix prefix group program program_sources source file test selections

# Every source of the programs' folders, planted where a group compiles it.
all_sources=$(for program in "${programs[@]}"; do sources_of_program "$build_dir" "$program" || exit 2; done) ||
  exit 2
for source in $(xargs -n 1 dirname <<<"$all_sources" | sort -u | sed 's|$|/*.cpp|'); do
  file=${source#"$source_dir"/}
  if [ -z "${tests_of_source[$file]-}" ]; then
    unplanted+=("$file: no target of $build_dir compiles it")
    continue
  fi
  number=0
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    faults_of_line "$file" "$number" "$line"
  done <"$source"
done
unset source file number line
