#!/bin/sh
# Checks the .deb package of a build tree as a distribution would: lintian
# finds nothing to report, not even a pedantic or informational tag, and
# every program it installs carries the hardening of a distribution's own.
#
#   distribution_check.sh BUILD_DIR
set -eu

build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cpack --config "$build/CPackConfig.cmake" -B "$work/packages" -G DEB >/dev/null
lintian --allow-root --pedantic --display-info --display-experimental --fail-on error,warning,info,pedantic \
  packages/*.deb
echo "lintian: no tag on $(basename packages/*.deb)"

dpkg-deb -x packages/*.deb root
for program in $(cat "$build/programs"); do
  # Debian's own C library start-up files carry no control-flow marks, so no
  # program of this system is marked for CET (/bin/ls neither); the compiled
  # code is checked for the landing pads of -fcf-protection instead.
  hardening-check --nocfprotection "root/usr/bin/$program"
  objdump -d "root/usr/bin/$program" | grep -q endbr64 ||
    { echo "$program: no control-flow protection in its code" >&2; exit 1; }
done
echo "hardening-check: every program hardened"
