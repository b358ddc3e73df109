# What a .deb is made with: dpkg-deb, and file and dpkg-shlibdeps for its
# dependencies.
find_program(DPKG_DEB dpkg-deb)
find_program(FILE_PROGRAM file)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_DEB AND FILE_PROGRAM AND DPKG_SHLIBDEPS)
  set(DEB_TOOLS ON)
endif()
if(DEB_TOOLS)
  add_test(NAME packages_install_and_run COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packages/package_check.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(packages_install_and_run PROPERTIES LABELS package)
else()
  add_skipped_test(packages_install_and_run "dpkg-deb, file and dpkg-shlibdeps (Debian packages dpkg, file and dpkg-dev)")
endif()

# The programs and packages built twice, as differently as two real builds
# are, give the same bytes: those of this machine and of the cross targets
# whose packages ship.
set(shipped_targets ${CROSS_TARGETS})
list(FILTER shipped_targets INCLUDE REGEX "^(win64|win64-ucrt|musl)$")
if(NOT ENABLE_SANITIZERS AND NOT ENABLE_COVERAGE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  find_program(DISORDERFS disorderfs)
  if(DEB_TOOLS AND DISORDERFS)
    add_test(NAME packages_are_reproducible
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packages/reproducibility_check.sh --against ${PROJECT_BINARY_DIR} ${shipped_targets})
    set_tests_properties(packages_are_reproducible PROPERTIES LABELS "package;${shipped_targets}" COST 200)
  else()
    add_skipped_test(packages_are_reproducible
      "the .deb's tools and disorderfs (Debian packages dpkg, file, dpkg-dev, disorderfs and fuse3)")
  endif()
endif()

# The .deb as a distribution checks it; its programs hardened as a
# distribution builds them, which takes an optimized build without sanitizers.
if(ENABLE_HARDENING AND NOT ENABLE_SANITIZERS AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  find_program(LINTIAN lintian)
  find_program(HARDENING_CHECK hardening-check)
  if(LINTIAN AND HARDENING_CHECK AND DEB_TOOLS)
    add_test(NAME deb_package_passes_lintian_and_hardening_check
      COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packages/distribution_check.sh ${PROJECT_BINARY_DIR})
    set_tests_properties(deb_package_passes_lintian_and_hardening_check PROPERTIES LABELS package)
  else()
    add_skipped_test(deb_package_passes_lintian_and_hardening_check
      "lintian, hardening-check and the .deb's tools (Debian packages lintian, devscripts, file and dpkg-dev)")
  endif()
endif()
