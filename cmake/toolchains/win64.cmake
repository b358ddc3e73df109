# 64-bit Windows with msvcrt, the C runtime of every Windows since XP; run
# under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
mingw_runtime(msvcrt)
