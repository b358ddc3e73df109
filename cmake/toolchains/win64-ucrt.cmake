# 64-bit Windows with the Universal C Runtime (UCRT) in place of msvcrt,
# with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix), whose compiler links
# msvcrt: its own link specs, with UCRT's library where msvcrt's was, made
# once into the build folder. Run under Wine, like win64.
include(${CMAKE_CURRENT_LIST_DIR}/win64.cmake)
# For the tests: the C library that the programs use.
set(TARGET_C_LIBRARY ucrt)

set(ucrt_specs ${CMAKE_BINARY_DIR}/ucrt.specs)
if(NOT EXISTS ${ucrt_specs})
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpspecs OUTPUT_VARIABLE specs COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "-lmoldname -lmingwex -lmsvcrt -lkernel32" "-lmingwex -lucrt -lkernel32" ucrt_specs_text "${specs}")
  if(ucrt_specs_text STREQUAL specs)
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} -dumpspecs: no msvcrt in its libraries to put UCRT in place of")
  endif()
  file(WRITE ${ucrt_specs} "${ucrt_specs_text}")
endif()
set(CMAKE_CXX_FLAGS_INIT -D_UCRT)
set(CMAKE_EXE_LINKER_FLAGS_INIT -specs=${ucrt_specs})
