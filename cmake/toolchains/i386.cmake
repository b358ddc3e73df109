# 32-bit x86 (i386), whose floating point is the x87's.
# Debian packages: g++-i686-linux-gnu qemu-user
set(CMAKE_SYSTEM_PROCESSOR i686)
set(triplet i686-linux-gnu)
set(qemu qemu-i386)
set(TARGET_BITS 32) # for the tests: 32-bit programs
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
