# add_process_test(NAME LABEL label SOURCES... PROGRAMS... [NATIVE | UNEMULATED]
#                  [ONLY_SYSTEM system] [COST cost]): a test program that
# starts built programs as processes; each program's path reaches it as a
# macro named after the program in capitals. Unless NATIVE, its tests also
# run against the programs of each cross target, labelled with the target's
# name; with UNEMULATED, only of those that run here as they are; with
# ONLY_SYSTEM, only of the targets of that system. Under emulation, tests of
# a COST are started before others.
#
# With TEST_PROGRAMS_OF naming a build tree of these sources by the same
# compiler (CI's cross and coverage builds name build/), the tests run that tree's
# build of the test program, which this build brings up to date there
# (build_test_programs_there()), against this build's programs: the test
# program is defined here as everywhere, but not built here.
set(TEST_PROGRAMS_OF "" CACHE PATH "A build tree of these sources whose test programs the process tests run")
if(TEST_PROGRAMS_OF)
  # A build of these sources by the same compiler (the test programs are the
  # same whatever the cross targets of a tree: they are told at run time).
  if(NOT EXISTS ${TEST_PROGRAMS_OF}/CMakeCache.txt OR NOT EXISTS ${TEST_PROGRAMS_OF}/cross_targets)
    message(FATAL_ERROR "TEST_PROGRAMS_OF: ${TEST_PROGRAMS_OF} is no configured build tree (cmake --preset default first)")
  endif()
  load_cache(${TEST_PROGRAMS_OF} READ_WITH_PREFIX there_ CMAKE_HOME_DIRECTORY CMAKE_CXX_COMPILER)
  if(NOT there_CMAKE_HOME_DIRECTORY STREQUAL PROJECT_SOURCE_DIR OR NOT there_CMAKE_CXX_COMPILER STREQUAL CMAKE_CXX_COMPILER)
    message(FATAL_ERROR "TEST_PROGRAMS_OF: ${TEST_PROGRAMS_OF} builds ${there_CMAKE_HOME_DIRECTORY} with "
                        "${there_CMAKE_CXX_COMPILER}, not ${PROJECT_SOURCE_DIR} with ${CMAKE_CXX_COMPILER}")
  endif()
  set(test_programs ${TEST_PROGRAMS_OF}/tests)
else()
  set(test_programs ${CMAKE_CURRENT_BINARY_DIR})
endif()
# Where the test programs that the tests run are: a record for the scripts.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/test_programs "${test_programs}\n")
set_property(GLOBAL PROPERTY test_programs_there)
function(add_process_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NATIVE;UNEMULATED" "LABEL;ONLY_SYSTEM;COST" "SOURCES;PROGRAMS")
  add_executable(${name} ${arg_SOURCES})
  set(runs ${name})
  set(native_flags)
  if(TEST_PROGRAMS_OF)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    set(runs ${name}_there)
    add_executable(${runs} IMPORTED)
    set_target_properties(${runs} PROPERTIES IMPORTED_LOCATION ${test_programs}/${name})
    set_property(GLOBAL APPEND PROPERTY test_programs_there ${name})
    list(GET arg_PROGRAMS 0 first)
    set(native_flags EXTRA_ARGS --programs=$<TARGET_FILE_DIR:${first}>)
  endif()
  target_link_libraries(${name} PRIVATE test_runner)
  target_precompile_headers(${name} REUSE_FROM test_runner)
  set_target_properties(${name} PROPERTIES TEST_CODE ON)
  list(JOIN arg_PROGRAMS " " tested)
  target_compile_definitions(${name} PRIVATE TESTED_PROGRAMS="${tested}")
  foreach(program IN LISTS arg_PROGRAMS)
    string(TOUPPER ${program} macro)
    target_compile_definitions(${name} PRIVATE ${macro}="$<TARGET_FILE:${program}>")
    add_dependencies(${name} ${program})
  endforeach()
  if(arg_ONLY_SYSTEM)
    not_applicable(${name} native "its programs run on ${arg_ONLY_SYSTEM} alone")
  else()
    gtest_discover_tests(${runs} DISCOVERY_MODE PRE_TEST TEST_FILTER ${filter_native} ${native_flags}
                         TEST_LIST ${name}_TESTS PROPERTIES LABELS ${arg_LABEL} ${skips_fail})
  endif()
  if(arg_NATIVE)
    return()
  endif()
  foreach(target IN LISTS CROSS_TARGETS)
    if(arg_ONLY_SYSTEM AND NOT system_${target} STREQUAL arg_ONLY_SYSTEM)
      not_applicable(${name} ${target} "its programs run on ${arg_ONLY_SYSTEM} alone")
      continue()
    endif()
    if(arg_UNEMULATED AND run_${target})
      not_applicable(${name} ${target} "it runs the programs as they are, not under an emulator")
      continue()
    endif()
    add_dependencies(${name} ${target}_programs)
    set(properties LABELS ${target} ${skips_fail})
    if(arg_COST)
      list(APPEND properties COST ${arg_COST})
    endif()
    if(system_${target} STREQUAL "Windows")
      list(APPEND properties FIXTURES_REQUIRED wine)
    endif()
    gtest_discover_tests(${runs} DISCOVERY_MODE PRE_TEST TEST_PREFIX ${target}. TEST_FILTER ${filter_${target}}
                         EXTRA_ARGS ${runner_flags_${target}} TEST_LIST ${name}_${target}_tests PROPERTIES ${properties})
    # Discovery takes one value a property: the labels, a list (the
    # target's name and kind, and the test program's own), are set once the
    # tests are discovered (label_discovered_tests()).
    file(APPEND ${kind_labels} "if(${name}_${target}_tests)\n"
                "  set_tests_properties(\${${name}_${target}_tests} PROPERTIES LABELS \"${labels_${target}};${arg_LABEL}\")\n"
                "endif()\n")
  endforeach()
endfunction()

# The labels of the process tests of the cross targets (their names and
# kinds), set by CTest once it has discovered them, after every discovery.
set(kind_labels ${CMAKE_CURRENT_BINARY_DIR}/kind_labels.cmake)
file(WRITE ${kind_labels} "")
function(label_discovered_tests)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${kind_labels})
endfunction()

# not_applicable(TEST_PROGRAM TARGET REASON): a test program that does not
# run for a target (native for the build's own programs), and why: a line
# of tests/not_applicable in the build, which CI's matrix shows
# (tests/ci/ci_matrix.py).
set(not_applicable_file ${CMAKE_CURRENT_BINARY_DIR}/not_applicable)
file(WRITE ${not_applicable_file} "")
function(not_applicable program target reason)
  file(APPEND ${not_applicable_file} "${target} ${program} ${reason}\n")
endfunction()

# With TEST_PROGRAMS_OF, the test programs that this build's tests run,
# built there (up to date, or the tests would run old ones) before them.
function(build_test_programs_there)
  get_property(names GLOBAL PROPERTY test_programs_there)
  if(names)
    add_custom_target(test_programs_there ALL COMMAND ${CMAKE_COMMAND} --build ${TEST_PROGRAMS_OF} --target ${names}
                      COMMENT "Building the test programs in ${TEST_PROGRAMS_OF}" USES_TERMINAL)
  endif()
endfunction()
