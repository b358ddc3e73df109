#!/usr/bin/env bash
# Times the copy programs against reference loops and block copies on the same
# data, and prints throughput, ratios and peak memory.
#
#   copybench.sh CHARECHO FILECOPY PLAIN_LOOP UNLOCKED_LOOP [MIB] [RUNS]
set -euo pipefail

if (($# < 4)); then
  echo "usage: $0 CHARECHO FILECOPY PLAIN_LOOP UNLOCKED_LOOP [MIB] [RUNS]" >&2
  exit 2
fi
# shellcheck disable=SC2034 # the commands below use them, through eval
charecho=$(realpath "$1") filecopy=$(realpath "$2") plain=$(realpath "$3") unlocked=$(realpath "$4")
mib=${5:-256} runs=${6:-5}
command -v /usr/bin/time >/dev/null || { echo "$0: needs /usr/bin/time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
head -c $((mib * 1024 * 1024)) /dev/urandom >big
head -c 1024 /dev/urandom >small

# Each command copies the file named by $1 to /dev/null, the way its program
# copies, with $measure (empty, or a memory measurement) in front of the copier.
declare -A commands=(
  [charecho]='$measure "$charecho" <"$1" >/dev/null'
  [filecopy]='echo "$1 /dev/null" | $measure "$filecopy" >/dev/null'
  ['plain getchar loop']='$measure "$plain" <"$1" >/dev/null'
  ['unlocked loop']='$measure "$unlocked" <"$1" >/dev/null'
  ['cat (block copy)']='$measure cat <"$1" >/dev/null'
  ['cp (block copy)']='$measure cp "$1" /dev/null'
)
order=(charecho filecopy 'plain getchar loop' 'unlocked loop' 'cat (block copy)' 'cp (block copy)')
measure=

copy() {
  local name=$1
  shift
  eval "${commands[$name]}"
}

# Best wall-clock time of the runs, in seconds.
best_time() {
  local best='' start end
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    copy "$1" "$2"
    end=$EPOCHREALTIME
    best=$(awk -v t="$end - $start" -v best="$best" 'BEGIN {
      split(t, parts, " - "); t = parts[1] - parts[2]
      print (best == "" || t < best) ? t : best }')
  done
  echo "$best"
}

# Peak resident memory of the copying process, in KiB.
# shellcheck disable=SC2034 # the commands use measure, through eval
peak_kib() {
  measure="/usr/bin/time -f %M -o $work/peak"
  copy "$1" "$2"
  measure=
  cat "$work/peak"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }

declare -A seconds
for name in "${order[@]}"; do
  seconds[$name]=$(best_time "$name" big)
done

printf '%s MiB, best of %s runs\n\n' "$mib" "$runs"
printf '| %-20s | %9s | %8s | %13s | %10s | %16s | %17s |\n' \
  program seconds 'MiB/s' 'vs unlocked' 'vs plain' "peak KiB, 1 KiB" "peak KiB, $mib MiB"
printf '|%s|\n' ':---|---:|---:|---:|---:|---:|---:'
for name in "${order[@]}"; do
  t=${seconds[$name]}
  printf '| %-20s | %9.3f | %8.0f | %12.2fx | %9.2fx | %16s | %17s |\n' "$name" "$t" \
    "$(ratio "$mib" "$t")" "$(ratio "$t" "${seconds['unlocked loop']}")" \
    "$(ratio "${seconds['plain getchar loop']}" "$t")" \
    "$(peak_kib "$name" small)" "$(peak_kib "$name" big)"
done
printf '\n"vs unlocked": time over the unlocked loop'"'"'s (lower is faster); "vs plain": the plain loop'"'"'s time over this one'"'"'s (higher is faster).\n'
