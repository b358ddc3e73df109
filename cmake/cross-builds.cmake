# The programs cross-built for the targets named in CROSS_TARGETS (the
# targets and their kinds: targets.cmake), each by a build of this project
# of its own with its toolchain of cmake/toolchains/, into a folder named
# after it; the process tests here run them there, under the toolchain's
# emulator: Wine for Windows, qemu-user for the Debian architectures; the
# static musl programs as they are.

include(targets) # the targets, their kinds and packages: describe_cross_target(), resolve_cross_targets()
cross_target_names(names)
list(JOIN names " " names)
set(CROSS_TARGETS "" CACHE STRING
    "Targets to cross-build the programs for and test under emulation (${names}), or words for some: windows, musl, architectures, ci, all")
# From here on, the targets that the words name; written for the scripts
# that check a build, a name a line.
resolve_cross_targets(CROSS_TARGETS ${CROSS_TARGETS})
set(lines)
foreach(target IN LISTS CROSS_TARGETS)
  string(APPEND lines "${target}\n")
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/cross_targets "${lines}")

include(ExternalProject)
foreach(target IN LISTS CROSS_TARGETS)
  set(toolchain ${PROJECT_SOURCE_DIR}/cmake/toolchains/${target}.cmake)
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
