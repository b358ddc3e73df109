# What a target may lack that some process tests need, each by a word that
# those tests carry in the name of their suite (SUITE_with_WORD.test) or of
# their table's instance (SUITE_with_WORD/...): they are not registered for a
# target that lacks it. target_lacks() is the one statement of what each
# kind of target lacks; what differs in the texts is in runner.h.
#   fifos, posix_file_tree (device files, /dev/stdin, / as a folder),
#   permission_bits, closable_standard_descriptors, nonblocking_pipes,
#   mounts: Windows has no FIFOs or device files, keeps no permission bits
#     but read-only, and its C runtime keeps descriptors 0 to 2 for the
#     standard streams; Wine runs the programs as root, who may write
#     anywhere, makes / a folder of drive Z:, and reads a non-blocking pipe
#     as a blocking one.
#   preloaded_buffering: the buffering of standard output set from outside
#     by a library that the program loads (stdbuf's): a Windows C runtime
#     takes none, and a static program loads none.
#   preloaded_libraries: a stand-in for a function of the C library, loaded
#     first (LD_PRELOAD), which is built for the native programs alone.
#   fallible_fdopen: musl's fdopen makes no system call that can fail.
#   percent_n_refused_unasked: only Windows' Universal C Runtime refuses
#     "%n" unless asked.
#   thirty_two_bits: only a 32-bit program can fail where a file passes
#     2 GiB.
#   native_speed: over 2 GiB through a pipe, read a byte at a time, takes a
#     minute or more under emulation, for a count that the native build
#     shows, under the sanitizers too.
#   descriptor_limits: a program run with a limit on its process's
#     descriptors (prlimit), which qemu and Wine, sharing the process, need
#     descriptors of their own beyond; the native programs alone.

# target_lacks(VAR SYSTEM C_LIBRARY BITS [CROSS]): VAR, what such programs
# lack, or with CROSS, such programs of a cross target.
function(target_lacks var system c_library bits)
  set(lacks)
  if(ARGV4 STREQUAL "CROSS")
    list(APPEND lacks native_speed preloaded_libraries descriptor_limits)
  endif()
  if(system STREQUAL "Windows")
    list(APPEND lacks fifos posix_file_tree permission_bits closable_standard_descriptors nonblocking_pipes mounts)
  endif()
  if(system STREQUAL "Windows" OR c_library STREQUAL "musl")
    list(APPEND lacks preloaded_buffering)
  endif()
  if(c_library STREQUAL "musl")
    list(APPEND lacks fallible_fdopen)
  endif()
  if(NOT c_library STREQUAL "ucrt")
    list(APPEND lacks percent_n_refused_unasked)
  endif()
  if(NOT bits EQUAL 32)
    list(APPEND lacks thirty_two_bits)
  endif()
  set(${var} ${lacks} PARENT_SCOPE)
endfunction()

# not_registered(VAR SYSTEM C_LIBRARY BITS [CROSS]): VAR, the GoogleTest
# filter that leaves out the tests that need what such programs lack.
function(not_registered var)
  target_lacks(lacks ${ARGN})
  list(TRANSFORM lacks REPLACE ".+" "*_with_\\0.*:*_with_\\0/*")
  list(JOIN lacks ":" filter)
  set(${var} "-${filter}" PARENT_SCOPE)
endfunction()
# Each word that target_lacks() can give, for any kind of target, is
# carried by a test; each word that a test's suite carries is one of them. A
# misspelled word would run a test where it cannot pass, an unused one
# would hide nothing: either fails configuration.
function(check_capability_words)
  set(known)
  foreach(system Linux Windows)
    foreach(c_library glibc musl msvcrt ucrt)
      foreach(bits 32 64)
        foreach(cross "" CROSS)
          target_lacks(lacks ${system} ${c_library} ${bits} ${cross})
          list(APPEND known ${lacks})
        endforeach()
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES known)
  file(GLOB_RECURSE sources ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources})
  set(carried)
  foreach(source IN LISTS sources)
    file(READ ${source} text)
    string(REGEX MATCHALL "(TEST|TEST_F|TEST_P|INSTANTIATE_TEST_SUITE_P)\\([ \t\r\n]*[a-z0-9_]+_with_[a-z0-9_]+"
           suites "${text}")
    foreach(suite IN LISTS suites)
      string(REGEX MATCH "_with_([a-z0-9_]+)$" word "${suite}")
      set(word ${CMAKE_MATCH_1})
      if(NOT word IN_LIST known)
        cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE file)
        message(FATAL_ERROR "${file}: ${suite}: no kind of target lacks \"${word}\" (target_lacks())")
      endif()
      list(APPEND carried ${word})
    endforeach()
  endforeach()
  foreach(word IN LISTS known)
    if(NOT word IN_LIST carried)
      message(FATAL_ERROR "target_lacks(): no test carries \"${word}\" in its suite's name")
    endif()
  endforeach()
endfunction()
check_capability_words()

math(EXPR native_bits "${CMAKE_SIZEOF_VOID_P} * 8")
not_registered(filter_native Linux glibc ${native_bits})
# Written for the mutation check, which runs the test programs itself.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/not_registered_native ${filter_native})
