# Run by cpack once it has written the package (CPACK_POST_BUILD_SCRIPTS). CPack's Installed-Size
# adds up the sizes that the build's file system gives its folders (4 KiB each on ext4, a few
# bytes on tmpfs), so the same files made other bytes in a build folder on another file system.
# This counts the size as dpkg-gencontrol does and has dpkg-deb write the package again, with root
# as every entry's owner, the entries in name order and no time later than SOURCE_DATE_EPOCH.

find_program(DPKG_DEB dpkg-deb REQUIRED)

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND "${DPKG_DEB}" --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)

  # Each regular file and symbolic link counts its size in KiB, rounded up; anything else, the top
  # folder included, counts 1 KiB. The package holds no hard links, which would count once.
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
  list(FILTER entries EXCLUDE REGEX "^DEBIAN(/|$)")
  set(installed_kib 1)
  foreach(entry IN LISTS entries)
    if(IS_SYMLINK "${tree}/${entry}")
      file(READ_SYMLINK "${tree}/${entry}" target)
      string(LENGTH "${target}" bytes)
      math(EXPR installed_kib "${installed_kib} + (${bytes} + 1023) / 1024")
    elseif(IS_DIRECTORY "${tree}/${entry}")
      math(EXPR installed_kib "${installed_kib} + 1")
    else()
      file(SIZE "${tree}/${entry}" bytes)
      math(EXPR installed_kib "${installed_kib} + (${bytes} + 1023) / 1024")
    endif()
  endforeach()

  set(control_file "${tree}/DEBIAN/control")
  file(READ "${control_file}" control)
  if(NOT control MATCHES "\nInstalled-Size: [0-9]+\n")
    message(FATAL_ERROR "CPack wrote no Installed-Size into ${deb}")
  endif()
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${installed_kib}\n" control "${control}")
  file(WRITE "${control_file}" "${control}")

  file(REMOVE "${deb}")
  execute_process(COMMAND "${DPKG_DEB}" --root-owner-group -Zgzip --build "${tree}" "${deb}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
