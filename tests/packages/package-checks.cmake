# The packages of this build and the Debian ones, each checked once: in a
# build that is neither sanitized nor measured for coverage nor Debug, as
# the packages ship.
if(ENABLE_SANITIZERS OR ENABLE_COVERAGE OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  return()
endif()

# The Debian source package and its .deb, built as Debian builds them
# (debian/, dpkg-buildpackage) from a copy of the sources, once a run, into
# debian-package/ of the build tree (debian_build.sh), for the checks of
# the .deb below, which require it (a CTest fixture).
find_program(DPKG_BUILDPACKAGE dpkg-buildpackage)
find_program(DH dh)
set(deb_dir ${PROJECT_BINARY_DIR}/debian-package)
set(deb_packages "dpkg-buildpackage and debhelper (Debian packages dpkg-dev and debhelper)")
if(DPKG_BUILDPACKAGE AND DH)
  add_test(NAME deb_package_builds COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packages/debian_build.sh ${deb_dir})
  set_tests_properties(deb_package_builds PROPERTIES LABELS package FIXTURES_SETUP deb_package)
else()
  add_skipped_test(deb_package_builds "${deb_packages}")
endif()

# deb_check(NAME TOOLS REQUIREMENT COMMAND...): a check of the .deb, where
# the .deb builds and TOOLS (a list of found programs) are all found.
function(deb_check name tools requirement)
  foreach(tool IN LISTS tools DPKG_BUILDPACKAGE DH)
    if(NOT tool)
      add_skipped_test(${name} "${requirement}, and ${deb_packages}")
      return()
    endif()
  endforeach()
  add_test(NAME ${name} COMMAND ${ARGN})
  set_tests_properties(${name} PROPERTIES LABELS package FIXTURES_REQUIRED deb_package)
endfunction()

# Installed and run: the .tar.gz that cpack makes of this build (its date
# read from debian/changelog by dpkg-parsechangelog) and the .deb.
deb_check(packages_install_and_run "${DPKG_PARSECHANGELOG}" "dpkg-parsechangelog (Debian package dpkg-dev)"
          ${CMAKE_CURRENT_SOURCE_DIR}/packages/package_check.sh ${PROJECT_BINARY_DIR} ${deb_dir})

# The source package and the .deb as a distribution checks them.
find_program(LINTIAN lintian)
find_program(HARDENING_CHECK hardening-check)
deb_check(deb_package_passes_lintian_and_hardening_check "${LINTIAN};${HARDENING_CHECK}"
          "lintian and hardening-check (Debian packages lintian and devscripts)"
          ${CMAKE_CURRENT_SOURCE_DIR}/packages/distribution_check.sh ${PROJECT_BINARY_DIR} ${deb_dir})

# The package's own tests (debian/tests), installed on this machine, as
# root.
find_program(AUTOPKGTEST autopkgtest)
deb_check(deb_package_passes_autopkgtest "${AUTOPKGTEST}" "autopkgtest (Debian package autopkgtest)"
          ${CMAKE_CURRENT_SOURCE_DIR}/packages/autopkgtest_check.sh ${deb_dir})

# Built twice, as differently as reprotest can here, with the same bytes:
# the .deb from its source package, and the programs and packages of this
# machine and of the cross targets whose packages ship.
find_program(REPROTEST reprotest)
find_program(DISORDERFS disorderfs)
find_program(FAKETIME faketime)
set(reprotest_tools "${REPROTEST};${DISORDERFS};${FAKETIME}")
set(reprotest_packages "reprotest, disorderfs and faketime (Debian packages reprotest, disorderfs, fuse3 and faketime)")
deb_check(deb_package_is_reproducible "${reprotest_tools}" "${reprotest_packages}"
          ${CMAKE_CURRENT_SOURCE_DIR}/packages/reproducibility_check.sh deb ${deb_dir}/consoleprograms_${PROJECT_VERSION}.dsc)
set(shipped_targets ${CROSS_TARGETS})
list(FILTER shipped_targets INCLUDE REGEX "^(win64|win64-ucrt|musl)$")
if(REPROTEST AND DISORDERFS AND FAKETIME AND DPKG_PARSECHANGELOG)
  add_test(NAME packages_are_reproducible
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packages/reproducibility_check.sh packages ${shipped_targets})
  set_tests_properties(packages_are_reproducible PROPERTIES LABELS "package;${shipped_targets}" COST 200)
else()
  add_skipped_test(packages_are_reproducible "${reprotest_packages}, and dpkg-parsechangelog (Debian package dpkg-dev)")
endif()
