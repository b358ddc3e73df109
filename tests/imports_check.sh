#!/usr/bin/env bash
# Fails unless each program needs only what every system has: the C library
# on Linux (the NEEDED entries of an ELF file), and the dynamic loader that
# starts the program where glibc keeps the stack guard in it (arm64, armhf,
# riscv64); KERNEL32 and the C runtime on Windows (the import table of a PE
# file). A file that the tool cannot read, or that names no library at all,
# fails too.
#
#   imports_check.sh elf|pe PROGRAM...
set -uo pipefail

case ${1:-} in
elf)
  allowed() { echo libc.so.6 "$(readelf -l "$1" | sed -n 's|.*Requesting program interpreter: .*/\(.*\)]$|\1|p')"; }
  imports() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'; } ;;
pe)
  allowed() { echo KERNEL32.dll msvcrt.dll; }
  imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; } ;;
*)
  echo "usage: $0 elf|pe PROGRAM..." >&2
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
  allowed=$(allowed "$program")
  for name in $names; do
    case " $allowed " in
    *" $name "*) ;;
    *) echo "$program needs $name"; status=1 ;;
    esac
  done
  echo "$program:" $names
done
exit $status
