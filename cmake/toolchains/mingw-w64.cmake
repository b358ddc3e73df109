# 64-bit Windows, with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix); the
# programs run under Wine (wine64). The toolchain file of each C runtime
# includes this one and calls mingw_runtime().
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# mingw_runtime(msvcrt|ucrt): the programs linked with that C runtime, and
# TARGET_C_LIBRARY (for the tests) so set. A runtime that the compiler does
# not link by default (its headers do not define _UCRT: msvcrt; they do:
# UCRT) it is told to link: by -mcrtdll= where it takes that (GCC 13 on),
# with msvcrt-os, the library that always names msvcrt.dll; by link specs
# of its own, made into the build folder, where it does not (GCC 12: the
# specs name -lmsvcrt, which -lucrt replaces, and the headers are told
# _UCRT).
function(mingw_runtime runtime)
  set(TARGET_C_LIBRARY ${runtime} PARENT_SCOPE)
  # Without the compiler there is nothing to ask: the build that wants the
  # target says what it lacks (cmake/targets.cmake).
  find_program(compiler ${CMAKE_CXX_COMPILER} NO_CACHE)
  if(NOT compiler)
    return()
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dM -E -x c++ - INPUT_FILE /dev/null
                  OUTPUT_VARIABLE macros COMMAND_ERROR_IS_FATAL ANY)
  set(default msvcrt)
  if(macros MATCHES "#define _UCRT[ \n]")
    set(default ucrt)
  endif()
  if(runtime STREQUAL default)
    return()
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpspecs OUTPUT_VARIABLE specs COMMAND_ERROR_IS_FATAL ANY)
  if(specs MATCHES "mcrtdll=")
    set(library ${runtime})
    if(runtime STREQUAL "msvcrt")
      set(library msvcrt-os)
    endif()
    set(CMAKE_CXX_FLAGS_INIT "${CMAKE_CXX_FLAGS_INIT} -mcrtdll=${library}" PARENT_SCOPE)
    return()
  endif()
  if(NOT runtime STREQUAL "ucrt")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} links ${default} and takes no -mcrtdll= to link ${runtime} instead")
  endif()
  set(ucrt_specs ${CMAKE_BINARY_DIR}/ucrt.specs)
  string(REGEX REPLACE "(-lmoldname )?-lmingwex -lmsvcrt " "-lmingwex -lucrt " ucrt_specs_text "${specs}")
  if(ucrt_specs_text STREQUAL specs)
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} -dumpspecs: no msvcrt in its libraries to put UCRT in place of")
  endif()
  file(WRITE ${ucrt_specs} "${ucrt_specs_text}")
  set(CMAKE_CXX_FLAGS_INIT "${CMAKE_CXX_FLAGS_INIT} -D_UCRT" PARENT_SCOPE)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "${CMAKE_EXE_LINKER_FLAGS_INIT} -specs=${ucrt_specs}" PARENT_SCOPE)
endfunction()
