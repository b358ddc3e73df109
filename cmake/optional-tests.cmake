# add_skipped_test(NAME REQUIREMENT): registers a test whose tool or library
# this machine lacks as skipped, naming what to install; where
# REQUIRE_ALL_TESTS is set in the environment (CI sets it), configuring
# stops instead.

function(add_skipped_test name requirement)
  if(DEFINED ENV{REQUIRE_ALL_TESTS})
    message(FATAL_ERROR "${requirement} is needed for the test ${name}")
  endif()
  message(WARNING "${requirement} not found: the test ${name} is skipped")
  add_test(NAME ${name} COMMAND sh -c "echo '${requirement} not found'; exit 77")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# add_unit_test_where(NAME FOUND REQUIREMENT COMMAND...): the test NAME,
# labelled unit, run from the top of the sources, where FOUND (the tool it
# needs) is true; otherwise add_skipped_test(NAME REQUIREMENT).
function(add_unit_test_where name found requirement)
  if(found)
    add_test(NAME ${name} COMMAND ${ARGN} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES LABELS unit)
  else()
    add_skipped_test(${name} "${requirement}")
  endif()
endfunction()
