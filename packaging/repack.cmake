# Run by CPack once it has made its packages: each made again from its own
# contents, so that its bytes depend on nothing but them. Every entry is
# owned by root (0), in name order, dated SOURCE_DATE_EPOCH, with the mode
# that it was installed with, less the umask's effect (folders and programs
# rwxr-xr-x, other files rw-r--r--); a .zip's times are UTC. The .tar.gz
# is built again by GNU tar and gzip, the .zip by CMake.

string(TIMESTAMP date "%Y-%m-%d %H:%M:%S UTC" UTC) # SOURCE_DATE_EPOCH's

function(run)
  execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The modes of the files and folders under a folder, and of itself, set as
# installed, whatever an unpacking or the umask made of them; their names,
# relative to it, in name order, into FOLDER.list, and those that are no
# folder or an empty one into FOLDER.leaves.
function(list_entries folder)
  file(GLOB_RECURSE found LIST_DIRECTORIES true RELATIVE "${folder}" "${folder}/*")
  list(SORT found)
  file(CHMOD "${folder}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                     WORLD_EXECUTE)
  foreach(entry IN LISTS found)
    set(path "${folder}/${entry}")
    if(IS_SYMLINK "${path}")
      continue()
    endif()
    if(IS_DIRECTORY "${path}")
      set(mode OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
    else()
      execute_process(COMMAND test -x "${path}" RESULT_VARIABLE not_runnable)
      set(mode)
      if(not_runnable EQUAL 0)
        set(mode OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
      endif()
    endif()
    file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ ${mode})
  endforeach()
  string(REPLACE ";" "\n" list "${found}")
  file(WRITE "${folder}.list" "${list}\n")
  # For CMake's tar, which takes a folder with all below it: the files, and
  # the folders that hold nothing, alone.
  set(leaves)
  foreach(entry IN LISTS found)
    file(GLOB inside "${folder}/${entry}/*")
    if(NOT IS_DIRECTORY "${folder}/${entry}" OR NOT inside)
      list(APPEND leaves "${entry}")
    endif()
  endforeach()
  string(REPLACE ";" "\n" leaves "${leaves}")
  file(WRITE "${folder}.leaves" "${leaves}\n")
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(work "${package}.contents")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  run(${CMAKE_COMMAND} -E chdir "${work}" ${CMAKE_COMMAND} -E tar xf "${package}")
  list_entries("${work}")
  if(package MATCHES "\\.tar\\.gz$")
    run(tar --create --file "${work}.tar" --directory "${work}" --no-recursion --files-from "${work}.list"
        --format=gnu --owner=0 --group=0 --numeric-owner "--mtime=${date}")
    run(gzip -9nf "${work}.tar")
    file(RENAME "${work}.tar.gz" "${package}")
  elseif(package MATCHES "\\.zip$")
    file(REMOVE "${package}")
    run(${CMAKE_COMMAND} -E chdir "${work}" ${CMAKE_COMMAND} -E env TZ=UTC
        ${CMAKE_COMMAND} -E tar cf "${package}" --format=zip "--mtime=${date}" "--files-from=${work}.leaves")
    # Of each entry, the times of access and change made SOURCE_DATE_EPOCH,
    # as its time of modification is, and its owner root: in the extra
    # fields that libarchive writes side by side, "UT" (0x5455: 13 bytes of
    # flags 7 and the three times in an entry's header, 5 bytes of flags and
    # one time in the central directory) and "ux" (0x7875, 11 bytes: version
    # 1, a 4-byte user ID, a 4-byte group ID), "ux" after "UT" (libarchive
    # 3.6, Debian 12) or before it (3.7, Debian 13, which writes it in the
    # central directory too).
    set(octal "")
    foreach(byte RANGE 3)
      math(EXPR value "($ENV{SOURCE_DATE_EPOCH} >> (8 * ${byte})) & 255")
      math(EXPR digits "(${value} >> 6) * 100 + ((${value} >> 3) & 7) * 10 + (${value} & 7)")
      string(APPEND octal "\\${digits}")
    endforeach()
    run(sh -c "printf '${octal}${octal}' >\"$0\"" "${work}.times")
    file(READ "${package}" bytes HEX)
    # Each "ux", where a "UT" stands right before or after it; offsets in
    # hexadecimal digits, two a byte.
    string(LENGTH "${bytes}" length)
    set(at 0)
    while(TRUE)
      string(SUBSTRING "${bytes}" ${at} -1 rest)
      string(FIND "${rest}" "75780b000104" found)
      if(found EQUAL -1)
        break()
      endif()
      math(EXPR at "${at} + ${found}")
      math(EXPR odd "${at} % 2")
      set(ut -1)
      if(odd EQUAL 0)
        # After "ux"'s 15 bytes, or before it, 17 bytes long or 9.
        math(EXPR after "${at} + 30")
        math(EXPR long_before "${at} - 34")
        math(EXPR short_before "${at} - 18")
        foreach(candidate ${after} ${long_before} ${short_before})
          if(candidate GREATER_EQUAL 0 AND candidate LESS length)
            string(SUBSTRING "${bytes}" ${candidate} 10 field)
            if(field MATCHES "^5554(0d0007|050001)$")
              set(ut ${candidate})
              break()
            endif()
          endif()
        endforeach()
      endif()
      if(NOT ut EQUAL -1)
        math(EXPR user "${at} / 2 + 6")
        math(EXPR group "${at} / 2 + 11")
        run(dd if=/dev/zero "of=${package}" bs=1 seek=${user} count=4 conv=notrunc status=none)
        run(dd if=/dev/zero "of=${package}" bs=1 seek=${group} count=4 conv=notrunc status=none)
        string(SUBSTRING "${bytes}" ${ut} 10 field)
        if(field STREQUAL "55540d0007")
          math(EXPR times "${ut} / 2 + 9")
          run(dd "if=${work}.times" "of=${package}" bs=1 seek=${times} count=8 conv=notrunc status=none)
        endif()
      endif()
      math(EXPR at "${at} + 1")
    endwhile()
    file(REMOVE "${work}.times")
  endif()
  file(REMOVE_RECURSE "${work}" "${work}.list" "${work}.leaves")
endforeach()
