# What is built for a cross target beside its programs, for the tests that
# run there: included by the build of the target itself.
# Built for the target beside its programs, for the tests that run there.
add_executable(report_digests units/report_digests.cpp)
target_link_libraries(report_digests PRIVATE project_options number_report)
# What is built here throws nothing, as the programs: an unoptimized build
# would otherwise need the unwinder, which static musl programs cannot
# link and which Windows programs would look for in a DLL.
set(throws_nothing report_digests c_library_release)
if(WIN32)
  if(WINDOWS_UCRT)
    # The tour as it goes where nothing asks for "%n".
    add_executable(formattour_unasked ${PROJECT_SOURCE_DIR}/formattour/formattour.cpp
                                      ${PROJECT_SOURCE_DIR}/formattour/percent_n.cpp)
    target_include_directories(formattour_unasked PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(formattour_unasked PRIVATE project_options)
    set_target_properties(formattour_unasked PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
    list(APPEND throws_nothing formattour_unasked)
  endif()
  # A program run with no standard handle at all (no_standard_handle.cpp).
  add_executable(no_standard_handle platforms/no_standard_handle.cpp)
  target_link_libraries(no_standard_handle PRIVATE project_options)
  set_target_properties(no_standard_handle PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  list(APPEND throws_nothing no_standard_handle)
  # filecopy where the C runtime cannot make a stream of the output's
  # descriptor (fallible_fdopen.h), which nothing under Wine makes happen.
  add_executable(filecopy_fallible_fdopen ${PROJECT_SOURCE_DIR}/charcopy/filecopy.cpp
                                          ${PROJECT_SOURCE_DIR}/charcopy/platform_windows.cpp)
  target_compile_options(filecopy_fallible_fdopen PRIVATE -include ${CMAKE_CURRENT_SOURCE_DIR}/platforms/fallible_fdopen.h)
  target_compile_definitions(filecopy_fallible_fdopen PRIVATE _WIN32_WINNT=0x0602)
  target_link_libraries(filecopy_fallible_fdopen PRIVATE project_options copy_check windows_file_queries)
  set_target_properties(filecopy_fallible_fdopen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  list(APPEND throws_nothing filecopy_fallible_fdopen)
  # The copiers (the programs on copy_platform) as they go on a file system
  # without 128-bit file IDs, with IDs of zeros only, with no identity at
  # all, with files of no type that Windows can tell, and without a file's
  # standard information: paths that Wine's own file system never takes.
  # Their queries of the file system are stand-ins, linked in place of the
  # real ones; built for the tests, never installed.
  project_programs(programs)
  set(copiers)
  foreach(program IN LISTS programs)
    get_target_property(libraries ${program} LINK_LIBRARIES)
    if(copy_platform IN_LIST libraries)
      list(APPEND copiers ${program})
    endif()
  endforeach()
  include(${CMAKE_CURRENT_SOURCE_DIR}/platforms/windows_file_systems.cmake)
  foreach(file_system IN LISTS windows_file_systems)
    add_library(${file_system} STATIC platforms/windows_file_systems.cpp)
    target_compile_definitions(${file_system} PRIVATE FILE_SYSTEM=${file_system})
    target_link_libraries(${file_system} PRIVATE project_options copy_platform)
    foreach(program IN LISTS copiers)
      set(variant ${program}_${file_system})
      add_executable(${variant} ${PROJECT_SOURCE_DIR}/charcopy/${program}.cpp)
      target_link_libraries(${variant} PRIVATE project_options copy_platform ${file_system})
      set_target_properties(${variant} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
      list(APPEND throws_nothing ${variant})
    endforeach()
    list(APPEND throws_nothing ${file_system})
  endforeach()
elseif(NOT TARGET_C_LIBRARY STREQUAL "musl")
  # What stdbuf does, built for the target: stdbuf's own library cannot
  # enter a program that runs under emulation (nor any library a static
  # one).
  add_library(setvbuf_preload SHARED platforms/setvbuf_preload.cpp)
  target_link_libraries(setvbuf_preload PRIVATE project_options)
endif()
foreach(target IN LISTS throws_nothing)
  target_compile_options(${target} PRIVATE -fno-exceptions)
endforeach()
