# Read by CPack before it makes each package. A .deb needs file and
# dpkg-shlibdeps to name the libraries that its programs depend on: without
# them CPack would make one that names none, so it is refused. The time of
# every entry of every package is SOURCE_DATE_EPOCH, from the environment
# where it is set, else the date of the changelog's latest entry, as
# Debian's tools take it.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(FILE_PROGRAM file)
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT FILE_PROGRAM OR NOT DPKG_SHLIBDEPS)
    message(FATAL_ERROR "the .deb needs file and dpkg-shlibdeps (Debian packages file and dpkg-dev)")
  endif()
endif()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_CHANGELOG_DATE})
  message(STATUS "SOURCE_DATE_EPOCH=${CPACK_CHANGELOG_DATE}: the date of packaging/changelog's latest entry")
endif()
