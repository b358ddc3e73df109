# With ENABLE_COVERAGE, clang's source-based coverage: every process of a
# test run writes a profile of its own (LLVM_PROFILE_FILE, set by the
# coverage test preset), so that a fault injected into one process spoils
# nothing but its own profile. The target coverage_report merges them and
# prints the lines and branches of the programs' sources that the tests
# reached, failing below the shares below. The Windows sources are not in
# it: clang's profile runtime is built for Linux alone here.

if(NOT ENABLE_COVERAGE)
  return()
endif()
set(COVERAGE_MIN_LINES 96 CACHE STRING "Share of the programs' lines that the tests must reach, in percent")
set(COVERAGE_MIN_BRANCHES 95 CACHE STRING "Share of the programs' branches that the tests must reach, in percent")

string(REGEX MATCH "^[0-9]+" clang_major ${CMAKE_CXX_COMPILER_VERSION})
find_program(LLVM_PROFDATA NAMES llvm-profdata-${clang_major} llvm-profdata REQUIRED)
find_program(LLVM_COV NAMES llvm-cov-${clang_major} llvm-cov REQUIRED)

project_programs(covered_programs)
list(TRANSFORM covered_programs REPLACE ".+" "$<TARGET_FILE:\\0>")
program_sources(covered_sources)
add_custom_target(coverage_report
  COMMAND ${CMAKE_COMMAND} -E env LLVM_PROFDATA=${LLVM_PROFDATA} LLVM_COV=${LLVM_COV}
          ${PROJECT_SOURCE_DIR}/tests/coverage_report.sh ${PROJECT_BINARY_DIR}/profiles
          ${COVERAGE_MIN_LINES} ${COVERAGE_MIN_BRANCHES}
          ${covered_programs} $<TARGET_FILE:copy_check_test> $<TARGET_FILE:report_test> -- ${covered_sources}
  USES_TERMINAL
  VERBATIM)
