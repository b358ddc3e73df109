#!/bin/sh
# Builds the Debian source package and its .deb as Debian builds them
# (dpkg-buildpackage, debian/), from a copy of the sources without their
# builds, caches or repository, into OUT_DIR, which it empties first: the .dsc, the
# .changes, the .deb and the rest beside the copy, consoleprograms/.
#
#   debian_build.sh OUT_DIR
set -eu
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
out=$1
rm -rf "$out"
mkdir -p "$out/consoleprograms"
# The sources as git has them (what it tracks, and what it does not ignore);
# without a repository, all but the builds.
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z -co --exclude-standard |
    tar --null --verbatim-files-from -T - --ignore-failed-read -cf - 2>/dev/null) | tar -C "$out/consoleprograms" -xf -
else
  tar -C "$source_dir" --exclude='./build*' --exclude='./.git' -cf - . | tar -C "$out/consoleprograms" -xf -
fi
(cd "$out/consoleprograms" && dpkg-buildpackage -us -uc) >"$out/build.log" 2>&1 || {
  cat "$out/build.log"
  exit 1
}
echo "debian_build: $(cd "$out" && echo *.dsc *.changes *.deb)"
