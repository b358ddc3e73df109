# Read by CPack before it makes each package: the time of every entry of
# every package is SOURCE_DATE_EPOCH, from the environment where it is set,
# else the date of the changelog's latest entry, as Debian's tools take it.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_CHANGELOG_DATE})
  message(STATUS "SOURCE_DATE_EPOCH=${CPACK_CHANGELOG_DATE}: the date of packaging/changelog's latest entry")
endif()
