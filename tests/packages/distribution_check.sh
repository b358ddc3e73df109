#!/bin/sh
# Checks the Debian packages that Debian's build made into DEB_DIR
# (debian_build.sh) as a distribution would: lintian finds nothing to
# report on the source package or the .deb, not even a pedantic,
# informational or experimental tag, and every program that the .deb
# installs carries the hardening that this Debian release gives its own
# packages of that architecture (dpkg-buildflags, hardening=+all, which
# includes immediate binding).
#
#   distribution_check.sh BUILD_DIR DEB_DIR
set -eu
. "$(dirname "$0")/../support/records.sh"

build=$(realpath "$1")
deb_dir=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

changes=$(echo "$deb_dir"/consoleprograms_*.changes)
deb=$(echo "$deb_dir"/consoleprograms_*.deb)
lintian --allow-root --pedantic --info --display-experimental --fail-on error,warning,info,pedantic,experimental \
  "$changes"
echo "lintian: no tag on $(basename "$changes"): $(sed -n '/^Files:/,$p' "$changes" | awk 'NF == 5 { print $5 }' | tr '\n' ' ')"

# What the release's flags for the package's architecture give, each the
# property that hardening-check reads, and hardening-check's option that
# leaves it out where they do not give it.
architecture=$(dpkg-deb -f "$deb" Architecture)
flags=$(for kind in CPPFLAGS CXXFLAGS LDFLAGS; do DEB_HOST_ARCH=$architecture dpkg-buildflags --get $kind; done)
features=$(DEB_HOST_ARCH=$architecture dpkg-buildflags --query-features hardening)
gives() { printf '%s\n' "$flags" | grep -q -e "$1"; }
required=
not_required=
# property NAME OPTION yes|no: a property required, or left out. An option
# that this hardening-check does not know is a property that it does not
# read: left out, it needs nothing; required, it cannot be told, and fails.
usage=$(hardening-check --help 2>&1 || true)
property() {
  if [ "$3" = yes ]; then
    printf '%s\n' "$usage" | grep -q -e "$2" ||
      { echo "distribution_check: this hardening-check cannot tell $1 ($2), which is required" >&2; exit 1; }
    required="$required, $1"
  elif printf '%s\n' "$usage" | grep -q -e "$2"; then
    not_required="$not_required $2"
  fi
}
given() { if "$@"; then echo yes; else echo no; fi; }
pie_enabled() { printf '%s\n' "$features" | grep -A1 -x 'Feature: pie' | grep -qx 'Enabled: yes'; }
property "position-independent" --nopie "$(given pie_enabled)"
property "stack protector" --nostackprotector "$(given gives -fstack-protector)"
property "checked buffer functions" --nofortify "$(given gives _FORTIFY_SOURCE)"
property "read-only relocations" --norelro "$(given gives -z,relro)"
property "immediate binding" --nobindnow yes
property "branch protection" --nobranchprotection "$(given gives -mbranch-protection)"
# Control-flow protection (-fcf-protection, x86) hardening-check reads from
# the mark that the linker gives a program only when every object in it
# carries it, and Debian's own C library start-up files carry none (/bin/ls
# fails that line too): the compiled code is checked for its landing pads
# instead, where the release's flags give them.
if gives -fcf-protection; then
  cf_protection=yes
  required="$required, control-flow protection (landing pads)"
fi
echo "hardening of $architecture packages on $(. /etc/os-release && echo "$PRETTY_NAME"): ${required#, }"

dpkg-deb -x "$deb" root
for program in $(recorded_programs "$build"); do
  # shellcheck disable=SC2086 # the options are words
  hardening-check --nocfprotection $not_required "root/usr/bin/$program"
  if [ -n "${cf_protection:-}" ]; then
    objdump -d "root/usr/bin/$program" | grep -q -E 'endbr(64|32)' ||
      { echo "$program: no control-flow protection in its code" >&2; exit 1; }
  fi
done
echo "hardening-check: every program hardened"
