#!/bin/sh
# The README's install table names every Debian package that a cross
# target's toolchain file says it needs ("# Debian packages: …"), as a word
# of a row.
#   readme_packages_check.sh SOURCE_DIR
status=0
for package in $(sed -n 's/^# Debian packages: //p' "$1"/cmake/toolchains/*.cmake | tr ' ' '\n' | sort -u); do
  grep '^| ' "$1/README.md" | tr '`|' '  ' | tr ' ' '\n' | grep -qxF -- "$package" ||
    { echo "README.md: no row of its install table names $package" && status=1; }
done
exit $status
