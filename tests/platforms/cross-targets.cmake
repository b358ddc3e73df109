# The cross targets (CROSS_TARGETS), as the tests see them.
# For each cross target: what runs one of its programs here (run_<target>),
# the flags that tell the test runner so (runner_flags_<target>), the
# filter of the tests that apply (filter_<target>), and the labels of its
# tests (labels_<target>): its name and its kind (windows, musl,
# architecture), which the test presets of each kind select.
foreach(target IN LISTS CROSS_TARGETS)
  describe_cross_target(${target})
  set(system_${target} ${cross_system})
  set(labels_${target} ${target} ${cross_kind})
  list(REMOVE_DUPLICATES labels_${target})
  set(run_${target} ${cross_emulator})
  set(flags --programs=${cross_folder}/bin --c-library=${cross_c_library}
            --c-library-release=${cross_folder}/tests/c_library_release${cross_suffix})
  if(cross_system STREQUAL "Windows")
    set(windows_targets ON)
    # A Wine session of the build's own, started once for all the tests of
    # every Windows target. Wine maps Windows names to Linux ones through the
    # locale: UTF-8 here, whatever the machine has. Wine 10's Wayland driver,
    # started for a console, writes an error into it where no runtime folder
    # is set, as on a machine with no one logged in: its own folder here.
    # Wine starts with the address space laid out alike every time (setarch
    # -R): Debian's Wine has no preloader to reserve the page that it maps
    # its shared user data to (0x7ffe0000, not far above its loader), and a
    # process whose heap the kernel placed over it dies as it starts ("failed
    # to map the shared user data"), its program never run, about once in
    # 600 runs under load. Unrandomized, the heap starts just above the
    # loader, far below that page. Of Wine's own messages, the errors of
    # starting a process (its address space, its modules) are kept, on
    # standard error: none comes in a run that went well, and a run that
    # did not start says why.
    set(run_${target} env WINEPREFIX=${PROJECT_BINARY_DIR}/wine XDG_RUNTIME_DIR=${PROJECT_BINARY_DIR}/wine
                          WINEDEBUG=-all,err+virtual,err+module LC_ALL=C.UTF-8 setarch -R ${cross_emulator})
    list(APPEND flags --system=windows --time-limit=${time_limit_wine})
  elseif(cross_c_library STREQUAL "musl")
    list(APPEND flags --time-limit=${time_limit_native})
  else()
    list(APPEND flags --time-limit=${time_limit_qemu})
    list(APPEND flags --buffering=-E --buffering=LD_PRELOAD=${cross_folder}/tests/libsetvbuf_preload.so
                      --buffering=-E --buffering=_STDBUF_O=%s)
  endif()
  list(TRANSFORM run_${target} PREPEND --wrapper= OUTPUT_VARIABLE wrapper_flags)
  set(runner_flags_${target} ${flags} ${wrapper_flags})
  # Written, a flag a line, for the mutation check, which runs the test
  # programs itself.
  list(JOIN runner_flags_${target} "\n" lines)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/runner_flags_${target} "${lines}\n")
  not_registered(filter_${target} ${cross_system} ${cross_c_library} ${cross_bits} CROSS)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/not_registered_${target} ${filter_${target}})
endforeach()

# The checks of each cross target that are not process tests.
set(imports_check ${CMAKE_CURRENT_SOURCE_DIR}/packages/imports_check.sh)
# package_check(TARGET COMMAND...): the target's package unpacks and runs,
# where its date can be read (packaging.cmake).
function(package_check target)
  if(DPKG_PARSECHANGELOG)
    add_test(NAME ${target}.package_unpacks_and_runs COMMAND ${ARGN})
  else()
    add_skipped_test(${target}.package_unpacks_and_runs "dpkg-parsechangelog (Debian package dpkg-dev)")
  endif()
endfunction()
foreach(target IN LISTS CROSS_TARGETS)
  describe_cross_target(${target})
  list(TRANSFORM programs REPLACE ".+" "${cross_folder}/bin/\\0${cross_suffix}" OUTPUT_VARIABLE files)
  set(report_digests ${cross_folder}/tests/report_digests${cross_suffix})
  if(cross_system STREQUAL "Windows")
    add_test(NAME ${target}.programs_need_only_kernel32_and_the_c_runtime
             COMMAND ${imports_check} pe-${cross_c_library} ${files})
    package_check(${target} ${CMAKE_CURRENT_SOURCE_DIR}/packages/windows_package_check.sh ${cross_folder}
                  ${run_${target}})
    if(NOT TEST wine_session_start)
      add_test(NAME wine_session_start COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platforms/wine_session.sh start ${run_${target}})
      add_test(NAME wine_session_stop COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platforms/wine_session.sh stop ${run_${target}})
      set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine)
      set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine)
    endif()
    set_property(TEST wine_session_start wine_session_stop APPEND PROPERTY LABELS ${labels_${target}})
    if(DPKG_PARSECHANGELOG)
      set_tests_properties(${target}.package_unpacks_and_runs PROPERTIES FIXTURES_REQUIRED wine)
    endif()
  elseif(cross_c_library STREQUAL "musl")
    add_test(NAME ${target}.programs_are_static COMMAND ${imports_check} static ${files})
    package_check(${target} ${CMAKE_CURRENT_SOURCE_DIR}/packages/package_check.sh ${cross_folder} static)
  else()
    add_test(NAME ${target}.programs_need_only_the_c_library COMMAND ${imports_check} elf ${files})
  endif()
  # The report of every input that matters, as the native report library
  # gives it, which the exhaustive check holds to MPFR.
  add_test(NAME ${target}.reports_as_native
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platforms/same_output.sh $<TARGET_FILE:report_digests> ${run_${target}} ${report_digests})
  # The longest test of a target under emulation: started first.
  set_tests_properties(${target}.reports_as_native PROPERTIES COST 100)
  if(cross_system STREQUAL "Windows")
    set_tests_properties(${target}.reports_as_native PROPERTIES FIXTURES_REQUIRED wine)
  endif()
  get_property(target_tests DIRECTORY PROPERTY TESTS)
  list(FILTER target_tests INCLUDE REGEX "^${target}\\.")
  set_tests_properties(${target_tests} PROPERTIES LABELS "${labels_${target}}")
endforeach()
