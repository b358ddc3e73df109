#!/bin/sh
# Runs the package's own tests (debian/tests, DEP-8) with autopkgtest on
# the packages that Debian's build made into DEB_DIR (debian_build.sh), on
# this machine (autopkgtest's null server): it installs the .deb and what
# the tests depend on, runs them, and the .deb is removed again at the end,
# since the machine is kept for what runs next. It refuses where it is not
# root (apt cannot install), or where consoleprograms is installed already:
# that install would be replaced, and then removed.
#
#   autopkgtest_check.sh DEB_DIR
set -eu
deb_dir=$(realpath "$1")
if [ "$(id -u)" != 0 ]; then
  echo "autopkgtest_check: the null server installs the .deb with apt: run as root" >&2
  exit 1
fi
if dpkg-query -W -f='${Status}' consoleprograms 2>/dev/null | grep -q "install ok installed"; then
  echo "autopkgtest_check: consoleprograms is installed here already, and would be replaced" >&2
  exit 1
fi
# It waits for CI's own installs, which hold this lock (.ci/run), and apt
# for any other's, rather than failing at once on its lock: dpkg refuses to
# install in the midst of another's install.
mkdir -p /run/lock
exec 9>/run/lock/consoleprograms-apt.lock
flock -w 1200 9 || { echo "autopkgtest_check: another install held the lock for 20 minutes" >&2; exit 1; }
config=$(mktemp)
trap 'apt-get remove -y -qq consoleprograms >/dev/null 2>&1 || true; rm -f "$config"' EXIT
echo 'DPkg::Lock::Timeout "1200";' >"$config"
# The package's tests run as Debian runs them, none of this run's settings
# theirs: a test that cannot apply there skips itself, whatever CI requires
# of its own tests, and their runs and retries are not CI's.
env -u REQUIRE_ALL_TESTS -u RUNNER_TIME_LOG -u RUNNER_RETRY_LOG APT_CONFIG="$config" \
  autopkgtest "$(echo "$deb_dir"/consoleprograms_*.changes)" -- null
