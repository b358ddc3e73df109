# Read by CPack before it makes each package. The time of every entry of
# every package is SOURCE_DATE_EPOCH, from the environment where it is set,
# else the date of the changelog's latest entry, as Debian's tools take it;
# where neither can be told, no package is made.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  if(CPACK_CHANGELOG_DATE STREQUAL "")
    message(FATAL_ERROR "the packages' date: neither SOURCE_DATE_EPOCH nor dpkg-parsechangelog "
                        "(Debian package dpkg-dev) to read debian/changelog's")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_CHANGELOG_DATE})
  message(STATUS "SOURCE_DATE_EPOCH=${CPACK_CHANGELOG_DATE}: the date of debian/changelog's latest entry")
endif()
