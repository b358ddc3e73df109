# project_options: what every target of the project links, privately: the
# language standard, the warnings, 64-bit file offsets and, when asked for,
# the sanitizers or coverage.

option(ENABLE_SANITIZERS "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ENABLE_COVERAGE "Build everything with gcc's coverage (gcov)" OFF)

add_library(project_options INTERFACE)
target_compile_features(project_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(project_options INTERFACE -Wall -Wextra -Wpedantic -Wformat=2)

if(NOT WIN32)
  # Without them a 32-bit system (i386, armhf) cannot open or tell apart a
  # file over 2 GiB; Debian builds its 32-bit architectures so too.
  target_compile_definitions(project_options INTERFACE _FILE_OFFSET_BITS=64 _TIME_BITS=64)
endif()

if(WIN32)
  # A Windows program carries the time it was linked, unless told not to:
  # the same bytes from every build of one commit.
  target_link_options(project_options INTERFACE -Wl,--no-insert-timestamp)
endif()

if(ENABLE_SANITIZERS)
  target_compile_options(project_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()

if(ENABLE_COVERAGE)
  # The programs' code is counted, not the tests' own: a target whose
  # property TEST_CODE is set compiles without counters, and links the
  # coverage runtime for the programs' code that it links.
  target_compile_options(project_options INTERFACE $<$<NOT:$<BOOL:$<TARGET_PROPERTY:TEST_CODE>>>:--coverage>)
  target_link_options(project_options INTERFACE --coverage)
  if(TARGET_C_LIBRARY STREQUAL "musl")
    # The coverage runtime comes last on the link line: what it asks of
    # musl_gcov is asked for from the start.
    add_library(musl_gcov STATIC ${PROJECT_SOURCE_DIR}/cmake/toolchains/musl_gcov.cpp)
    target_compile_options(musl_gcov PRIVATE -fno-exceptions)
    target_link_libraries(project_options INTERFACE musl_gcov)
    target_link_options(project_options INTERFACE -Wl,--undefined=__isoc23_strtol)
  endif()
endif()
