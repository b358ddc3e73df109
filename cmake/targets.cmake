# The cross targets, stated once: each toolchain file of cmake/toolchains/
# that no other one includes is a target, named after its file; the files
# that others include are parts they share. A target's file says, each in a
# comment line of its own, the Debian packages that build and run its
# programs here ("# Debian packages: …") and, where CI does not run it, why
# ("# Not in CI: …"). Its kind follows from what it builds: windows (a
# Windows C runtime, run under Wine), musl (static musl programs, run as
# they are) or architecture (a Debian architecture with glibc, run under
# qemu-user); a target of none of them, or whose file names no packages,
# stops configuring.
#
# CROSS_TARGETS takes target names and these words: windows, musl and
# architectures (the targets of that kind), ci (those that CI runs) and all.
#
# As a script, it prints a line for each target that CI runs: its name and
# its packages; and for each one that CI does not run: "# NAME: the reason".
#   cmake -P cmake/targets.cmake

# cross_target_names(VAR): every target, by name.
function(cross_target_names var)
  file(GLOB files ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/toolchains/*.cmake)
  set(names)
  set(parts)
  foreach(file IN LISTS files)
    cmake_path(GET file STEM name)
    list(APPEND names ${name})
    file(STRINGS ${file} includes REGEX "^include\\(\\\${CMAKE_CURRENT_LIST_DIR}/[^)]+\\.cmake\\)")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE ".*/([^/)]+)\\.cmake\\)$" "\\1" part "${line}")
      list(APPEND parts ${part})
    endforeach()
  endforeach()
  list(REMOVE_ITEM names ${parts})
  list(SORT names)
  set(${var} ${names} PARENT_SCOPE)
endfunction()

# cross_target_said(VAR TARGET WHAT): the text of the line "# WHAT: …" of
# the target's file, or nothing.
function(cross_target_said var target what)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/toolchains/${target}.cmake lines REGEX "^# ${what}: ")
  list(TRANSFORM lines REPLACE "^# ${what}: " "")
  set(${var} "${lines}" PARENT_SCOPE)
endfunction()

# cross_target_packages(VAR TARGET): its Debian packages; stops where its
# file names none.
function(cross_target_packages var target)
  cross_target_said(packages ${target} "Debian packages")
  if(packages STREQUAL "")
    message(FATAL_ERROR "cmake/toolchains/${target}.cmake: no line '# Debian packages: …' names what builds and runs "
                        "its programs here; every target needs one, for CI and the README")
  endif()
  separate_arguments(packages UNIX_COMMAND "${packages}")
  set(${var} ${packages} PARENT_SCOPE)
endfunction()

# describe_cross_target(TARGET): sets cross_system (Windows or Linux),
# cross_folder (its build, whose bin/ holds the programs), cross_emulator
# (the words that run one of them here, none for a program that runs as it
# is), cross_compiler, cross_suffix (what ends a program's file name: .exe on Windows),
# cross_c_library (glibc, musl, msvcrt or ucrt; musl's programs are
# static), cross_bits (32 or 64) and cross_kind, as its toolchain file says.
function(describe_cross_target target)
  set(TARGET_BITS 64)
  include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/toolchains/${target}.cmake)
  if(NOT DEFINED TARGET_C_LIBRARY)
    set(TARGET_C_LIBRARY glibc)
  endif()
  if(CMAKE_SYSTEM_NAME STREQUAL "Windows" AND TARGET_C_LIBRARY MATCHES "^(msvcrt|ucrt)$")
    set(kind windows)
  elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND TARGET_C_LIBRARY STREQUAL "musl")
    set(kind musl)
  elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND TARGET_C_LIBRARY STREQUAL "glibc" AND CMAKE_CROSSCOMPILING_EMULATOR)
    set(kind architecture)
  else()
    message(FATAL_ERROR "cmake/toolchains/${target}.cmake: a target of no kind that the tests know (system "
                        "'${CMAKE_SYSTEM_NAME}', C library '${TARGET_C_LIBRARY}', emulator "
                        "'${CMAKE_CROSSCOMPILING_EMULATOR}'): Windows with msvcrt or ucrt, Linux with musl, or "
                        "Linux with glibc and an emulator")
  endif()
  set(cross_kind ${kind} PARENT_SCOPE)
  set(cross_system ${CMAKE_SYSTEM_NAME} PARENT_SCOPE)
  set(cross_folder ${PROJECT_BINARY_DIR}/${target} PARENT_SCOPE)
  if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    set(cross_suffix .exe PARENT_SCOPE)
  else()
    set(cross_suffix "" PARENT_SCOPE)
  endif()
  set(cross_emulator ${CMAKE_CROSSCOMPILING_EMULATOR} PARENT_SCOPE)
  set(cross_compiler ${CMAKE_CXX_COMPILER} PARENT_SCOPE)
  set(cross_c_library ${TARGET_C_LIBRARY} PARENT_SCOPE)
  set(cross_bits ${TARGET_BITS} PARENT_SCOPE)
endfunction()

# resolve_cross_targets(VAR WORDS...): the targets that the words name, in
# the order of the names, each once.
function(resolve_cross_targets var)
  cross_target_names(names)
  set(chosen)
  foreach(word IN LISTS ARGN)
    if(word IN_LIST names)
      list(APPEND chosen ${word})
    elseif(word STREQUAL "all")
      list(APPEND chosen ${names})
    elseif(word STREQUAL "ci")
      foreach(name IN LISTS names)
        cross_target_said(reason ${name} "Not in CI")
        if(reason STREQUAL "")
          list(APPEND chosen ${name})
        endif()
      endforeach()
    elseif(word MATCHES "^(windows|musl|architectures)$")
      string(REGEX REPLACE "^architectures$" "architecture" kind ${word})
      foreach(name IN LISTS names)
        describe_cross_target(${name})
        if(cross_kind STREQUAL kind)
          list(APPEND chosen ${name})
        endif()
      endforeach()
    else()
      list(JOIN names " " known)
      message(FATAL_ERROR "CROSS_TARGETS: '${word}' is no target (${known}; each a file of cmake/toolchains/) "
                          "nor a word for some (windows, musl, architectures, ci, all)")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES chosen)
  foreach(target IN LISTS chosen)
    cross_target_packages(packages ${target})
    cross_target_missing(missing ${target})
    if(missing)
      list(JOIN missing " and " missing)
      list(JOIN packages " " packages)
      message(FATAL_ERROR "CROSS_TARGETS: ${target} needs ${missing}, not installed here "
                          "(Debian packages: ${packages}; cmake/toolchains/${target}.cmake)")
    endif()
  endforeach()
  set(${var} ${chosen} PARENT_SCOPE)
endfunction()

# cross_target_missing(VAR TARGET): the target's compiler and the program
# that runs its programs here, those of them that are not installed.
function(cross_target_missing var target)
  describe_cross_target(${target})
  set(needed ${cross_compiler})
  if(cross_emulator)
    list(GET cross_emulator 0 emulator)
    list(APPEND needed ${emulator})
  endif()
  set(missing)
  foreach(program IN LISTS needed)
    find_program(found ${program} NO_CACHE)
    if(NOT found)
      list(APPEND missing ${program})
    endif()
  endforeach()
  set(${var} ${missing} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cross_target_names(names)
  foreach(name IN LISTS names)
    cross_target_said(reason ${name} "Not in CI")
    cross_target_packages(packages ${name})
    list(JOIN packages " " packages)
    if(reason STREQUAL "")
      execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${name} ${packages}")
    else()
      execute_process(COMMAND ${CMAKE_COMMAND} -E echo "# ${name}: ${reason}")
    endif()
  endforeach()
endif()
