#!/usr/bin/env bash
# Fails unless each program needs only what every system has: the C library
# on Linux (the NEEDED entries of an ELF file), and the dynamic loader that
# starts the program where glibc keeps the stack guard in it (arm64, armhf,
# riscv64); nothing at all for a static program (no dynamic section, no
# loader); KERNEL32 and the C runtime on Windows (the import table of a PE
# file), msvcrt or the Universal C Runtime, whose parts are the
# api-ms-win-crt DLLs. A file that the tool cannot read, or that names no
# library at all, fails too.
#
#   imports_check.sh elf|static|pe-msvcrt|pe-ucrt PROGRAM...
set -uo pipefail
# The allowed names are patterns: matched against the names, never expanded
# into files.
set -f

case ${1:-} in
elf)
  allowed() { echo libc.so.6 "$(readelf -l "$1" | sed -n 's|.*Requesting program interpreter: .*/\(.*\)]$|\1|p')"; }
  imports() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'; } ;;
static)
  allowed() { :; }
  # "static" for an ELF file with neither, which names itself in place of
  # libraries.
  imports() {
    readelf -h "$1" >/dev/null && ! readelf -l "$1" | grep -Eq '^ +(INTERP|DYNAMIC) ' && echo static
  } ;;
pe-msvcrt | pe-ucrt)
  runtime=msvcrt.dll
  [ "$1" = pe-msvcrt ] || runtime='ucrtbase.dll api-ms-win-crt-*-l1-1-0.dll'
  allowed() { echo KERNEL32.dll "$runtime"; }
  imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; } ;;
*)
  echo "usage: $0 elf|static|pe-msvcrt|pe-ucrt PROGRAM..." >&2
  exit 2 ;;
esac
kind=$1
shift

status=0
for program; do
  if ! names=$(imports "$program") || [ -z "$names" ]; then
    echo "$program: not a program in $kind form"
    status=1
    continue
  fi
  for name in $names; do
    [ "$kind/$name" = static/static ] && continue
    found=
    for pattern in $(allowed "$program"); do
      # shellcheck disable=SC2254 # the allowed names are patterns
      case $name in $pattern) found=1 ;; esac
    done
    [ -n "$found" ] || { echo "$program needs $name"; status=1; }
  done
  echo "$program:" $names
done
exit $status
