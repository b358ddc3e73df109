# With ENABLE_COVERAGE, gcc's coverage (gcov) of the programs as every
# target of the build runs them: natively, the cross targets of
# CROSS_TARGETS (the coverage preset: the Windows ones under Wine and static
# musl), each compiled by its own gcc. A run adds its counts to those beside
# the objects, under a lock that runs at the same time wait on (Wine's too).
# The target coverage_report reads each target's with its own gcov into one
# report, a row a source of the programs, and fails below the shares below.
# The counts are removed, so that the next run counts afresh.

if(NOT ENABLE_COVERAGE)
  return()
endif()
set(COVERAGE_MIN_LINES 99 CACHE STRING "Share of the programs' lines that the tests must reach, in percent")
set(COVERAGE_MIN_BRANCHES 97 CACHE STRING "Share of the programs' branches that the tests must reach, in percent")
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "ENABLE_COVERAGE: gcc's coverage needs g++, not ${CMAKE_CXX_COMPILER_ID}")
endif()
find_program(GCOVR gcovr)
if(NOT GCOVR)
  message(FATAL_ERROR "ENABLE_COVERAGE: gcovr (Debian package gcovr) is needed for the report")
endif()

# The folders of the programs' sources: the report's rows are their files,
# the ones of every platform.
program_sources(sources)
set(folders)
foreach(source IN LISTS sources)
  cmake_path(GET source PARENT_PATH folder)
  list(APPEND folders ${folder})
endforeach()
list(REMOVE_DUPLICATES folders)

# Each cross target's gcov, which reads what its own gcc wrote.
set(gcov_of_targets)
foreach(target IN LISTS CROSS_TARGETS)
  describe_cross_target(${target})
  set(gcov gcov)
  if(cross_system STREQUAL "Windows")
    set(gcov x86_64-w64-mingw32-gcov)
  endif()
  list(APPEND gcov_of_targets ${target}=${gcov})
endforeach()

add_custom_target(coverage_report
  COMMAND ${PROJECT_SOURCE_DIR}/tests/ci/coverage_report.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
          ${COVERAGE_MIN_LINES} ${COVERAGE_MIN_BRANCHES} ${gcov_of_targets} -- ${folders}
  USES_TERMINAL
  VERBATIM)
