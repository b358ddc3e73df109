# 64-bit Windows with msvcrt, the C runtime of every Windows since XP; run
# under Wine.
# Debian packages: g++-mingw-w64-x86-64-posix wine64
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
mingw_runtime(msvcrt)
