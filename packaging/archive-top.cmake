# Run by CPack once a package's files are staged: the .tar.gz gets the
# README and the licence at its top.
if(CPACK_GENERATOR STREQUAL "TGZ")
  file(COPY ${CPACK_ARCHIVE_TOP_FILES} DESTINATION ${CPACK_TEMPORARY_DIRECTORY})
endif()
