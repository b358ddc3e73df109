# add_process_test(NAME LABEL label SOURCES... PROGRAMS... [NATIVE | UNEMULATED]
#                  [ONLY_SYSTEM system] [COST cost]): a test program that
# starts built programs as processes; each program's path reaches it as a
# macro named after the program in capitals. Unless NATIVE, its tests also
# run against the programs of each cross target, labelled with the target's
# name; with UNEMULATED, only of those that run here as they are; with
# ONLY_SYSTEM, only of the targets of that system. Under emulation, tests of
# a COST are started before others.
function(add_process_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NATIVE;UNEMULATED" "LABEL;ONLY_SYSTEM;COST" "SOURCES;PROGRAMS")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE test_runner)
  list(JOIN arg_PROGRAMS " " tested)
  target_compile_definitions(${name} PRIVATE TESTED_PROGRAMS="${tested}")
  foreach(program IN LISTS arg_PROGRAMS)
    string(TOUPPER ${program} macro)
    target_compile_definitions(${name} PRIVATE ${macro}="$<TARGET_FILE:${program}>")
    add_dependencies(${name} ${program})
  endforeach()
  if(NOT arg_ONLY_SYSTEM)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER ${filter_native}
                         PROPERTIES LABELS ${arg_LABEL} ${skips_fail})
  endif()
  if(arg_NATIVE)
    return()
  endif()
  foreach(target IN LISTS CROSS_TARGETS)
    if(arg_ONLY_SYSTEM AND NOT system_${target} STREQUAL arg_ONLY_SYSTEM)
      continue()
    endif()
    if(arg_UNEMULATED AND run_${target})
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
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX ${target}. TEST_FILTER ${filter_${target}}
                         EXTRA_ARGS ${runner_flags_${target}} PROPERTIES ${properties})
  endforeach()
endfunction()
