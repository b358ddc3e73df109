# What goes into the packages beside the programs and their pages, and the
# packages themselves: a .tar.gz on Linux, a .tar.gz alone of musl's static
# programs (for any x86-64 Linux), a .zip on Windows. The .deb is Debian's
# own build (debian/, dpkg-buildpackage), from the same install.

if(WIN32)
  # The licence and a short readme beside the programs, named so that
  # Windows opens them.
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES packaging/windows/README.txt DESTINATION .)
else()
  # The copyright file and the changelog, as a Debian package holds them.
  file(STRINGS debian/changelog changelog_top LIMIT_COUNT 1)
  if(NOT changelog_top MATCHES "^consoleprograms \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "debian/changelog does not begin with an entry for ${PROJECT_VERSION}")
  endif()
  add_custom_command(OUTPUT changelog.gz
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/debian/changelog > changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog)
  add_custom_target(changelog ALL DEPENDS changelog.gz)
  install(FILES debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The date of the changelog's latest entry, in seconds since 1970, as
# Debian's own tool reads it: the packages' time where SOURCE_DATE_EPOCH
# does not give one. Without dpkg-parsechangelog the programs still build,
# and cpack refuses to make packages it cannot date (cpack-setup.cmake).
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog)
set(CPACK_CHANGELOG_DATE "")
if(DPKG_PARSECHANGELOG)
  execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${PROJECT_SOURCE_DIR}/debian/changelog -S Timestamp
                  OUTPUT_VARIABLE CPACK_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog)

set(CPACK_PACKAGE_NAME consoleprograms)
set(CPACK_PACKAGE_VENDOR "The consoleprograms developers")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# The same bytes from every build of one commit (packaging/): entries dated
# SOURCE_DATE_EPOCH or the changelog's date, and each package made again,
# its entries owned by root, in name order, with the modes they were
# installed with whatever the umask, and times in UTC.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack-setup.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/repack.cmake)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  if(WINDOWS_UCRT)
    set(CPACK_SYSTEM_NAME win64-ucrt)
  endif()
else()
  set(CPACK_GENERATOR TGZ)
  if(TARGET_C_LIBRARY STREQUAL "musl")
    set(CPACK_SYSTEM_NAME linux-x86_64-static)
  endif()
  # The .tar.gz, unpacked anywhere, opens with the README and the licence.
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/archive-top.cmake)
  set(CPACK_ARCHIVE_TOP_FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE)
endif()
include(CPack)
