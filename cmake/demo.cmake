# cmake --build --preset demo: every program once, with its sample input.

set(demo_copy_source ${PROJECT_BINARY_DIR}/demo-source.txt)
file(WRITE ${demo_copy_source} "A file to copy,\nwith two lines.\n")
project_programs(programs)
set(commands)
foreach(program IN LISTS programs)
  get_target_property(input ${program} DEMO_INPUT)
  get_target_property(then ${program} DEMO_THEN)
  set(shown ${program})
  set(feed "")
  if(input)
    set(shown "echo ${input} | ${program}")
    set(feed "echo '${input}' | ")
  endif()
  set(after "")
  if(then)
    set(after " && echo '$ ${then}' && ${then}")
  endif()
  list(APPEND commands COMMAND sh -c "echo '$ ${shown}' && ${feed}\"$0\"${after}" $<TARGET_FILE:${program}>)
endforeach()
add_custom_target(demo
  ${commands}
  COMMENT "Every program once:"
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  USES_TERMINAL
  VERBATIM)
