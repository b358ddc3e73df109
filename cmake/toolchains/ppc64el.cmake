# 64-bit little-endian POWER (ppc64el).
# Debian packages: g++-powerpc64le-linux-gnu qemu-user
# Not in CI: 64-bit little-endian with glibc, as x86-64 and riscv64 are; left out to keep CI under ten minutes (the architectures preset runs it)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(triplet powerpc64le-linux-gnu)
set(qemu qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
