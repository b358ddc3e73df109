# What goes into the packages beside the programs and their pages, and the
# packages themselves: a .deb and a .tar.gz on Linux, a .tar.gz alone of
# musl's static programs (for any x86-64 Linux), a .zip on Windows.

if(WIN32)
  # The licence and a short readme beside the programs, named so that
  # Windows opens them.
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES packaging/windows/README.txt DESTINATION .)
else()
  # The licence as the copyright file of a Debian package, with the changelog.
  file(STRINGS packaging/changelog changelog_top LIMIT_COUNT 1)
  if(NOT changelog_top MATCHES "^consoleprograms \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog does not begin with an entry for ${PROJECT_VERSION}")
  endif()
  add_custom_command(OUTPUT changelog.gz
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
  add_custom_target(changelog ALL DEPENDS changelog.gz)
  install(FILES packaging/copyright ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The date of the changelog's latest entry, in seconds since 1970: the
# packages' time where SOURCE_DATE_EPOCH does not give one.
file(STRINGS packaging/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])$")
  message(FATAL_ERROR "packaging/changelog: no date in its latest entry's last line: ${trailer}")
endif()
list(FIND months ${CMAKE_MATCH_2} month)
set(sign ${CMAKE_MATCH_7})
# Two-digit fields, read with a 1 in front so that none starts with 0.
math(EXPR seconds "(1${CMAKE_MATCH_4} - 100) * 3600 + (1${CMAKE_MATCH_5} - 100) * 60 + 1${CMAKE_MATCH_6} - 100")
math(EXPR offset "(1${CMAKE_MATCH_8} - 100) * 3600 + (1${CMAKE_MATCH_9} - 100) * 60")
# Days since 1970-01-01 of a date of the Gregorian calendar, the year
# counted from March, so that a leap day ends it (Howard Hinnant's
# days_from_civil).
set(year ${CMAKE_MATCH_3})
if(month LESS 2)
  math(EXPR year "${year} - 1")
endif()
math(EXPR day_of_year "(153 * ((${month} + 10) % 12) + 2) / 5 + ${CMAKE_MATCH_1} - 1")
math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${day_of_year} - 719468")
math(EXPR CPACK_CHANGELOG_DATE "${days} * 86400 + ${seconds} ${sign} -${offset}")

set(PACKAGE_MAINTAINER "The consoleprograms developers <consoleprograms@example.org>"
    CACHE STRING "Maintainer named in the packages, as: Name <address>")
set(CPACK_PACKAGE_NAME consoleprograms)
set(CPACK_PACKAGE_VENDOR "The consoleprograms developers")
set(CPACK_PACKAGE_CONTACT ${PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small console programs on the C standard input/output library")
set(CPACK_PACKAGE_DESCRIPTION "Short programs, each one file with one main, built on <cstdio>:
formattour prints a tour of printf conversions; fixedreport and numberreport
print the half, square and cube of a number, each correctly rounded; charecho
copies standard input to standard output; filecopy asks for two file names and
copies the first file into the second, byte for byte, refusing to harm it.")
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
  set(CPACK_GENERATOR DEB TGZ)
  if(TARGET_C_LIBRARY STREQUAL "musl")
    set(CPACK_GENERATOR TGZ)
    set(CPACK_SYSTEM_NAME linux-x86_64-static)
  endif()
  # The .tar.gz, unpacked anywhere, opens with the README and the licence.
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/archive-top.cmake)
  set(CPACK_ARCHIVE_TOP_FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
