# The programs cross-built for the targets named in CROSS_TARGETS, each by a
# build of this project of its own with its toolchain of cmake/toolchains/,
# into a folder named after it; the process tests here run them there, under
# the toolchain's emulator: Wine for Windows (win64), qemu-user for the
# Debian architectures (arm64, armhf, i386, ppc64el, s390x, riscv64); as
# they are for the targets of other C libraries: Windows' UCRT (win64-ucrt,
# under Wine) and static musl (musl, run here).

set(CROSS_TARGETS "" CACHE STRING
    "Targets to cross-build the programs for and test under emulation: win64 win64-ucrt musl arm64 armhf i386 ppc64el s390x riscv64")

include(ExternalProject)
foreach(target IN LISTS CROSS_TARGETS)
  set(toolchain ${PROJECT_SOURCE_DIR}/cmake/toolchains/${target}.cmake)
  if(NOT EXISTS ${toolchain})
    message(FATAL_ERROR "CROSS_TARGETS: no toolchain cmake/toolchains/${target}.cmake")
  endif()
  ExternalProject_Add(${target}_programs
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/${target}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${toolchain} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
               -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DENABLE_HARDENING=${ENABLE_HARDENING}
               -DENABLE_COVERAGE=${ENABLE_COVERAGE}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)
endforeach()

# describe_cross_target(TARGET): sets cross_system (Windows or Linux),
# cross_folder (its build, whose bin/ holds the programs), cross_emulator
# (the words that run one of them here, none for a program that runs as it
# is), cross_suffix (what ends a program's file name: .exe on Windows),
# cross_c_library (glibc, musl, msvcrt or ucrt; musl's programs are
# static) and cross_bits (32 or 64), as its toolchain file says.
function(describe_cross_target target)
  set(TARGET_BITS 64)
  include(${PROJECT_SOURCE_DIR}/cmake/toolchains/${target}.cmake)
  if(NOT DEFINED TARGET_C_LIBRARY)
    set(TARGET_C_LIBRARY glibc)
  endif()
  set(cross_system ${CMAKE_SYSTEM_NAME} PARENT_SCOPE)
  set(cross_folder ${PROJECT_BINARY_DIR}/${target} PARENT_SCOPE)
  if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    set(cross_suffix .exe PARENT_SCOPE)
  else()
    set(cross_suffix "" PARENT_SCOPE)
  endif()
  set(cross_emulator ${CMAKE_CROSSCOMPILING_EMULATOR} PARENT_SCOPE)
  set(cross_c_library ${TARGET_C_LIBRARY} PARENT_SCOPE)
  set(cross_bits ${TARGET_BITS} PARENT_SCOPE)
endfunction()
