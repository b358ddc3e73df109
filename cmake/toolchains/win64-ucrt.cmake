# 64-bit Windows with the Universal C Runtime (UCRT) in place of msvcrt, the
# C runtime of Windows 10 on and of MSYS2's UCRT64; run under Wine, like
# win64.
# Debian packages: g++-mingw-w64-x86-64-posix wine64
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
mingw_runtime(ucrt)
