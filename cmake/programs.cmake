# add_program(NAME SOURCES... [DEMO_INPUT text] [DEMO_THEN command]): a
# program of the project, built into bin/ and installed, with its page
# man/NAME.1. These calls are the one record of the programs: the pages,
# the demo, the tests, the packages and the checks take their lists from it
# (project_programs() here, the file "programs" of the build tree in
# scripts). The demo gives the program DEMO_INPUT on its standard input,
# then runs DEMO_THEN.
#
# None of the programs uses the C++ library or throws, so none depends on
# the C++ library or the unwinder at run time. On Windows each carries a
# manifest that makes its code page UTF-8.

if(WIN32)
  enable_language(RC)
endif()

function(add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DEMO_INPUT;DEMO_THEN" "")
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/man/${name}.1)
    message(FATAL_ERROR "add_program(${name}): there is no page man/${name}.1")
  endif()
  set_property(GLOBAL APPEND PROPERTY project_programs ${name})
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES DEMO_INPUT "${arg_DEMO_INPUT}" DEMO_THEN "${arg_DEMO_THEN}")
  if(WIN32)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/packaging/windows/utf8.rc)
  endif()
  target_link_libraries(${name} PRIVATE project_options)
  target_compile_options(${name} PRIVATE -fno-exceptions)
  target_link_options(${name} PRIVATE -Wl,--as-needed)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(NOT WIN32)
    # Stripped as distributions strip: without the compiler's version note.
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${name}>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
  endif()
endfunction()

# project_programs(VAR): the programs, in the order they were added.
function(project_programs var)
  get_property(programs GLOBAL PROPERTY project_programs)
  set(${var} ${programs} PARENT_SCOPE)
endfunction()

# write_program_list(): the programs, a line each, into the file "programs"
# of the build tree, for the scripts that check a build.
function(write_program_list)
  project_programs(programs)
  list(JOIN programs "\n" lines)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/programs CONTENT "${lines}\n" @ONLY)
endfunction()

# linked_targets(VAR TARGET...): the targets and every library of the
# project that they link, directly or through another, as this build links
# them ($<$<BOOL:WIN32>:name> is name or nothing); imported libraries (such
# as GoogleTest's) are named but not followed, interface ones neither.
function(linked_targets var)
  set(pending ${ARGN})
  set(seen)
  while(pending)
    list(POP_FRONT pending target)
    if(target MATCHES "^\\$<\\$<BOOL:(.*)>:(.*)>$")
      if(NOT CMAKE_MATCH_1)
        continue()
      endif()
      set(target ${CMAKE_MATCH_2})
    endif()
    if(target IN_LIST seen OR NOT TARGET ${target})
      continue()
    endif()
    list(APPEND seen ${target})
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(libraries ${target} LINK_LIBRARIES)
      if(libraries)
        list(APPEND pending ${libraries})
      endif()
    endif()
  endwhile()
  set(${var} ${seen} PARENT_SCOPE)
endfunction()

# cpp_sources_of(VAR TARGET...): the C++ sources that the targets are built
# from, those of the project's libraries that they link included, as
# absolute paths.
function(cpp_sources_of var)
  linked_targets(targets ${ARGN})
  set(sources)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(imported OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(folder ${target} SOURCE_DIR)
    get_target_property(target_sources ${target} SOURCES)
    foreach(source IN LISTS target_sources)
      if(source MATCHES "\\.cpp$")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
        list(APPEND sources ${source})
      endif()
    endforeach()
  endforeach()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# program_sources(VAR): the C++ sources that the programs are built from,
# as absolute paths: what the checks of the programs' code read.
function(program_sources var)
  project_programs(programs)
  cpp_sources_of(sources ${programs})
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# json_strings(VAR ITEM...): the items as a JSON array of strings. An item
# with a control character in it (a path with a newline) is refused, not
# written wrong.
function(json_strings var)
  set(json "[]")
  set(index 0)
  foreach(item IN LISTS ARGN)
    if(item MATCHES "[\n\r\t]")
      message(FATAL_ERROR "json_strings: a control character in: ${item}")
    endif()
    string(REPLACE "\\" "\\\\" item "${item}")
    string(REPLACE "\"" "\\\"" item "${item}")
    string(JSON json SET "${json}" ${index} "\"${item}\"")
    math(EXPR index "${index} + 1")
  endforeach()
  set(${var} "${json}" PARENT_SCOPE)
endfunction()

# write_program_sources(): what each program is built from here, into the
# file "program_sources.json" of the build tree ({"NAME": [SOURCE...]}),
# for the mutation check.
function(write_program_sources)
  project_programs(programs)
  set(json "{}")
  foreach(program IN LISTS programs)
    cpp_sources_of(sources ${program})
    json_strings(array ${sources})
    string(JSON json SET "${json}" ${program} "${array}")
  endforeach()
  write_record(${PROJECT_BINARY_DIR}/program_sources.json "${json}")
endfunction()

# write_record(FILE TEXT): TEXT and a newline into FILE, touched only when
# it changes.
function(write_record file text)
  file(WRITE ${file}.new "${text}\n")
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.new)
endfunction()
