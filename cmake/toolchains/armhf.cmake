# 32-bit ARM with hardware floating point (armhf): Raspberry Pi OS 32-bit.
# Debian packages: g++-arm-linux-gnueabihf qemu-user
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(triplet arm-linux-gnueabihf)
set(qemu qemu-arm)
set(TARGET_BITS 32) # for the tests: 32-bit programs
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
