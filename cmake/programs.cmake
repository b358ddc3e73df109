# add_program(NAME SOURCES...): a program of the project, built into bin/
# and installed. None of them uses the C++ library or throws, so none
# depends on the C++ library or the unwinder at run time. On Windows each
# carries a manifest that makes its code page UTF-8.

if(WIN32)
  enable_language(RC)
endif()

function(add_program name)
  add_executable(${name} ${ARGN})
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

# program_sources(VAR): the C++ sources that the programs are built from,
# their libraries' included, as absolute paths: what the checks of the
# programs' code read.
function(program_sources var)
  set(sources)
  foreach(target formattour fixedreport numberreport charecho filecopy number_report copy_check copy_platform)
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
