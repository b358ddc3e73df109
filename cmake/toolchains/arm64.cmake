# 64-bit ARM (arm64): Raspberry Pi OS 64-bit, ARM servers.
# Debian packages: g++-aarch64-linux-gnu qemu-user
# Not in CI: 64-bit little-endian with glibc, as x86-64 and riscv64 are; left out to keep CI under ten minutes (the architectures preset runs it)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triplet aarch64-linux-gnu)
set(qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
