# Static x86-64 Linux programs on musl (Debian packages musl-tools and
# musl-dev), which run on any x86-64 Linux: g++ with libstdc++'s headers and
# musl's in place of glibc's (musl.h fills the one gap), linked by musl's
# specs. Run here as they are.
# Debian packages: musl-tools musl-dev
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_CROSSCOMPILING_EMULATOR "")
# For the tests: the C library that the programs use.
set(TARGET_C_LIBRARY musl)

set(musl /usr/lib/x86_64-linux-musl)
# For the tests: the release of musl that the programs carry, as its own
# library says when run ("Version 1.2.3").
execute_process(COMMAND ${musl}/libc.so ERROR_VARIABLE musl_words)
if(NOT musl_words MATCHES "\nVersion ([0-9.]+)\n")
  message(FATAL_ERROR "${musl}/libc.so did not say its version: ${musl_words}")
endif()
set(MUSL_RELEASE ${CMAKE_MATCH_1})
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpversion OUTPUT_VARIABLE gcc_version
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(flags -nostdinc)
foreach(folder /usr/include/c++/${gcc_version} /usr/include/x86_64-linux-gnu/c++/${gcc_version}
               /usr/include/x86_64-linux-musl /usr/lib/gcc/x86_64-linux-gnu/${gcc_version}/include)
  string(APPEND flags " -isystem ${folder}")
endforeach()
set(CMAKE_CXX_FLAGS_INIT "${flags} -include ${CMAKE_CURRENT_LIST_DIR}/musl.h")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -specs=${musl}/musl-gcc.specs")
set(CMAKE_FIND_ROOT_PATH ${musl})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
