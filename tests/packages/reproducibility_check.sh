#!/bin/sh
# Builds twice and fails unless both builds give the same bytes: reprotest
# (reproducible-builds.org's), on this machine (its null server), with
# every variation that it can run here: the second build in another path
# and another directory order (disorderfs), at another time (faketime), in
# another time zone, locale, home, kernel name and execution path, umask,
# domain and host name (a namespace, made with sudo as root where a user
# can make none), on another number of CPUs, with ASLR on. The variation of
# the user is left out: reprotest runs it through
# "sudo -h localhost", which sudo 1.9 refuses ("a remote host may only be
# specified when listing privileges").
#
#   reproducibility_check.sh deb DSC
#   reproducibility_check.sh packages [TARGET...]
#
# deb: the Debian source package DSC, built by dpkg-buildpackage, its .deb
# compared. packages: the programs and the packages that cpack makes of
# them, natively (the .tar.gz) and for each cross target TARGET (win64,
# win64-ucrt, musl, ...), from the sources without their builds or
# repository, all compared.
set -eu
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpus=$(nproc)
variations=+all,-user_group
# reprotest varies the number of CPUs from the control build's, one by
# default.
[ "$cpus" -gt 1 ] || variations=$variations,-num_cpus
# The domain and host name are varied in a namespace of their own: one that
# a user makes (unshare -r), or that root makes through sudo where no user
# may (in a chroot, say). Where neither can be made, they are not varied,
# and it says so; where every test must run, it fails.
if ! unshare -r --uts true 2>/dev/null; then
  if [ "$(id -u)" = 0 ] && command -v sudo >/dev/null && sudo unshare --uts true; then
    variations=$variations,domain_host.use_sudo=1
  else
    echo "reproducibility_check: the domain and host name are not varied: unshare cannot make a namespace here"
    [ -z "${REQUIRE_ALL_TESTS:-}" ] || exit 1
    variations=$variations,-domain_host
  fi
fi

case ${1:-} in
deb)
  cp "$2" "${2%.dsc}.tar.xz" "$work/"
  cd "$work"
  reprotest --min-cpus="$cpus" --variations="$variations" "$(basename "$2")" -- null ;;
packages)
  shift
  targets=$(echo "$*" | tr ' ' ';')
  mkdir "$work/src"
  tar -C "$source_dir" --exclude='./build*' --exclude='./.git' -cf - . | tar -C "$work/src" -xf -
  cd "$work"
  # The targets are words of CMake's list ([a-z0-9-]), quoted into the
  # command that reprotest runs in each build's own copy.
  reprotest --min-cpus="$cpus" --variations="$variations" -c "set -e
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF '-DCROSS_TARGETS=$targets'
    cmake --build build
    top=\$PWD
    for target in . $*; do (cd \"build/\$target\" && cpack --config CPackConfig.cmake -B \"\$top/packages\"); done" \
    src "packages/* build/bin/*${targets:+ build/*/bin/*}" -- null ;;
*)
  echo "usage: $0 deb DSC | packages [TARGET...]" >&2
  exit 2 ;;
esac
