#!/usr/bin/env bash
# The README and CI as a fresh machine meets them, on each Debian release
# that the README names (Debian 12 "bookworm", Debian 13 "trixie"): two
# minimal systems of the release made with mmdebstrap (the apt variant,
# with git and ca-certificates), entered by chroot as root, with no LANG
# and "/" no mount point, the project cloned into each. In the first, the
# README's lines as written: the first install line, the quick start's
# demo (which must configure without a warning and show what each program
# wrote), the tests' install line and the quick start's tests, the install
# into ~/.local and its removal, then the .tar.gz made, and the .deb built
# as Debian builds it (its build dependencies installed by apt, then
# dpkg-buildpackage), installed, read with man and removed.
# In the second, CI as CI runs it: first, untimed, what every machine that
# CI runs on has (g++, clang++, CMake, Ninja, GoogleTest, Google Benchmark,
# valgrind, clang-format, clang-tidy), then .ci/run with no terminal,
# standard input from /dev/null.
# In a third (docs, not run unless named), after the README's install lines
# and every package of its table of further uses, each line of the shell
# blocks of docs/ and CONTRIBUTING.md as written, in their order, a line
# shown twice run once; the package that a line verifies is first made in a
# clone of its own at another path. A line that runs this script is not
# run within it, and says so. Each step's status and time are printed;
# everything made is unmounted and removed at the end, also when
# interrupted.
#
# Not part of CI: it needs root, mmdebstrap (Debian package mmdebstrap) and
# the Debian archive, and takes about a quarter of an hour a release on two
# cores (the docs, which run every workflow and the full check against
# MPFR, about an hour and a half).
#
#   tests/ci/fresh_machine.sh [bookworm] [trixie] [readme] [ci] [docs]
#
# With a release, only that release; with readme, ci or docs, only that
# system (readme and ci where none is named).
set -uo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
releases='' parts=''
for word; do
  case $word in
  bookworm | trixie) releases+=" $word" ;;
  readme | ci | docs) parts+=" $word" ;;
  *) echo "usage: $0 [bookworm] [trixie] [readme] [ci] [docs]" >&2; exit 2 ;;
  esac
done
releases=${releases:-bookworm trixie}
parts=${parts:-readme ci}
work=$(mktemp -d /var/tmp/fresh_machine.XXXXXX)
mounts=()

cleanup() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -R "${mounts[i]}" 2>/dev/null || umount -lR "${mounts[i]}" 2>/dev/null
  done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

failed=0
# step NAME COMMAND...: runs it with its output in $work/NAME.log, and prints
# its status and time.
step() {
  local name=$1 start status
  shift
  start=$(date +%s)
  "$@" >"$work/$name.log" 2>&1
  status=$?
  printf '%-40s %s  %4d s\n' "$name" "$([ $status = 0 ] && echo passed || echo FAILED)" $(($(date +%s) - start))
  if [ $status != 0 ]; then
    tail -n 30 "$work/$name.log"
    failed=1
  fi
  return $status
}

# A system of its own: a copy of the base, with what it needs mounted and
# the project cloned into /root/consoleprograms.
make_system() {
  local root=$work/$1
  cp -a "$work/base-$release" "$root" || return 1
  mount -t proc proc "$root/proc" && mounts+=("$root/proc") || return 1
  mount --rbind /sys "$root/sys" && mount --make-rslave "$root/sys" && mounts+=("$root/sys") || return 1
  mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev" && mounts+=("$root/dev") || return 1
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  git clone -q "$source_dir" "$root/root/consoleprograms"
}

# Runs a line of shell in a system, in the project's folder, as a new login
# there would: root, no LANG, no terminal.
in_system() {
  local root=$work/$1
  shift
  setsid -w chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    /bin/bash -c "cd /root/consoleprograms && $1" </dev/null
}

# A line of the README, run as written: it must be there, on a line of its
# own but for a comment after it.
readme_line() {
  local system=$1 line=$2
  # grep reads it all: one that stops at the match may end sed with SIGPIPE.
  sed 's/[[:space:]]*# .*$//' "$source_dir/README.md" | grep -xF -- "$line" >/dev/null ||
    { echo "not in the README: $line"; return 1; }
  in_system "$system" "$line"
}

demo_without_warnings() {
  readme_line "$1" "cmake --workflow --preset demo" >"$work/demo.out" 2>&1
  local status=$?
  cat "$work/demo.out"
  if grep -q "CMake Warning" "$work/demo.out"; then
    echo "the demo configured with warnings"
    return 1
  fi
  # Each program's run shows what it wrote, the last one's too.
  if ! grep -q "^Cube it to get 274.62" "$work/demo.out" || ! grep -q "^A file to copy," "$work/demo.out"; then
    echo "the demo did not show what the programs wrote"
    return 1
  fi
  return $status
}

# The README's install line for the tests, which the first system and the
# third run.
tests_line=$(grep -m1 -x 'apt-get update && apt-get install -y .*libgtest-dev.*' "$source_dir/README.md")

cd "$work" || exit 1
for release in $releases; do
  echo "== $release"
  step "make_$release" mmdebstrap --variant=apt --include=git,ca-certificates "$release" "$work/base-$release" ||
    continue

  if [[ " $parts " == *" readme "* ]] && step "make_the_readme_system_$release" make_system "readme-$release"; then
    # The README's lines, in its order.
    system=readme-$release
    install_line=$(grep -m1 -x 'apt-get update && apt-get install -y cmake ninja-build g++' "$source_dir/README.md")
    step readme_install_line readme_line "$system" "$install_line"
    step readme_demo demo_without_warnings "$system"
    step readme_tests_install_line readme_line "$system" "$tests_line"
    step readme_tests readme_line "$system" "cmake --workflow --preset default"
    step readme_install readme_line "$system" "cmake --install build --prefix ~/.local --strip"
    step readme_installed in_system "$system" "test -x ~/.local/bin/filecopy && test -f ~/.local/share/man/man1/filecopy.1.gz"
    step readme_uninstall readme_line "$system" "$(grep -m1 '^cd ~/.local && rm ' "$source_dir/README.md")"
    step readme_uninstalled in_system "$system" "! find ~/.local -type f | grep ."
    step readme_packages readme_line "$system" "cpack --config build/CPackConfig.cmake -B build/packages"
    step readme_deb_build_deps readme_line "$system" "apt-get build-dep -y ./"
    step readme_deb_build readme_line "$system" "dpkg-buildpackage -us -uc -b"
    step readme_deb_install readme_line "$system" "apt-get install -y ../consoleprograms_1.0.0_amd64.deb"
    step readme_man_install_line readme_line "$system" "apt-get install -y man-db"
    step readme_man in_system "$system" "man filecopy | grep -q 'ask for two file names'"
    step readme_deb_remove readme_line "$system" "apt-get remove -y consoleprograms"
  fi

  # CI, on a system of its own.
  if [[ " $parts " == *" ci "* ]] && step "make_the_ci_system_$release" make_system "ci-$release"; then
    step ci_machine_tools in_system "ci-$release" "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
g++ clang cmake ninja-build libgtest-dev libbenchmark-dev valgrind clang-format clang-tidy" &&
      step ci in_system "ci-$release" "CI=true bash .ci/run"
    grep -E "^(ci: |mutation_check: |[0-9]+% tests passed|(lines|functions|branches): )" "$work/ci.log"
  fi

  # The docs' commands, on a system of its own.
  if [[ " $parts " == *" docs "* ]] && step "make_the_docs_system_$release" make_system "docs-$release"; then
    system=docs-$release
    # The README's tests line, then the packages of each further use.
    packages=$(sed -n '/^| to run | add |$/,/^$/p' "$source_dir/README.md" | awk -F'|' 'NR > 2 { print $3 }' |
      sed -nE 's/^[^`]*`([^`]+)`.*/\1/p' | tr '\n' ' ')
    step docs_install_lines in_system "$system" "$tests_line $packages" &&
      step docs_package_to_verify in_system "$system" "git clone -q . /root/elsewhere && cd /root/elsewhere && \
apt-get build-dep -y ./ >/dev/null && dpkg-buildpackage -us -uc -b >/dev/null && cp ../consoleprograms_1.0.0_amd64.deb /root/verified.deb"
    seen=
    n=0
    while IFS= read -r line; do
      n=$((n + 1))
      if grep -qxF -- "$line" <<<"$seen"; then
        printf '%-40s %s\n' "docs_$n" "ran above: $line"
      elif [[ $line == tests/ci/fresh_machine.sh* ]]; then
        printf '%-40s %s\n' "docs_$n" "not run: this script, run from the host as root: $line"
      else
        echo "docs_$n: $line"
        step "docs_$n" in_system "$system" "$line"
      fi
      seen+=$line$'\n'
    done < <("$source_dir/tests/docs/docs_commands_check.py" --lines "$source_dir" "$source_dir"/docs/*.md "$source_dir/CONTRIBUTING.md")
  fi
done

exit $failed
