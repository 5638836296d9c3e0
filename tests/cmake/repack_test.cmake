# cmake -DWORK=DIR -DGENERATOR=G -P repack_test.cmake
# Builds the package of repack/ with CPack and packaging/repack_with_dpkg_deb.cmake, as a user
# needs no root for, and checks what the repack is for: the Installed-Size that dpkg-gencontrol
# counts for the same files, the archive's members and entries owned by root with Debian's modes.
# The same package without the repack must have another size, or the files tell nothing apart.
cmake_minimum_required(VERSION 3.25)

find_program(DPKG_DEB dpkg-deb REQUIRED)
find_program(DPKG_GENCONTROL dpkg-gencontrol REQUIRED)
find_program(AR ar REQUIRED)
find_program(TAR tar REQUIRED)
find_program(SH sh REQUIRED)
if(NOT REPACK_SCRIPT)
  get_filename_component(REPACK_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/../../packaging/repack_with_dpkg_deb.cmake" ABSOLUTE)
endif()
if(NOT FIXTURE)
  set(FIXTURE "${CMAKE_CURRENT_LIST_DIR}/repack")
endif()

# Root owns whatever it makes, so as root the owners below would prove nothing: the check runs
# again as nobody, on copies in a folder of nobody's, which nobody can reach wherever the clone is.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  find_program(SETPRIV setpriv REQUIRED)
  execute_process(COMMAND mktemp -d /tmp/repack-check.XXXXXX OUTPUT_VARIABLE home OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  file(COPY "${FIXTURE}" "${REPACK_SCRIPT}" "${CMAKE_CURRENT_LIST_FILE}" DESTINATION "${home}")
  get_filename_component(script_name "${REPACK_SCRIPT}" NAME)
  get_filename_component(check_name "${CMAKE_CURRENT_LIST_FILE}" NAME)
  execute_process(COMMAND chown -R nobody: "${home}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${SETPRIV}" --reuid=nobody --regid=nogroup --clear-groups
                          env "HOME=${home}" "${CMAKE_COMMAND}" "-DWORK=${home}/work" "-DGENERATOR=${GENERATOR}"
                          "-DREPACK_SCRIPT=${home}/${script_name}" "-DFIXTURE=${home}/repack" -P "${home}/${check_name}"
                  RESULT_VARIABLE status)
  file(REMOVE_RECURSE "${home}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the check failed as nobody (${status})")
  endif()
  return()
endif()

# run(<output variable> COMMAND...): runs the command, stops on failure, and gives its output.
function(run variable)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${status}):\n${output}${errors}")
  endif()
  set(${variable} "${output}" PARENT_SCOPE)
endfunction()

# package(<deb variable> <dir> [repack]): configures and packs repack/ in dir, as scripts/package
# does, under the umask 022.
function(package variable dir)
  file(REMOVE_RECURSE "${dir}")
  set(post_build)
  if(ARGN)
    set(post_build "-DREPACK=${REPACK_SCRIPT}")
  endif()
  run(ignored "${CMAKE_COMMAND}" -S "${FIXTURE}" -B "${dir}" -G "${GENERATOR}" ${post_build})
  run(ignored "${SH}" -c "umask 022 && cd \"$1\" && exec \"$2\" -G DEB" sh "${dir}" "${CMAKE_CPACK_COMMAND}")
  file(GLOB debs "${dir}/*.deb")
  list(LENGTH debs count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} packages in ${dir}, not one")
  endif()
  set(${variable} "${debs}" PARENT_SCOPE)
endfunction()

# What dpkg-gencontrol counts as the Installed-Size of the files that deb installs.
function(counted_size variable deb dir)
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}/source/debian")
  run(ignored "${DPKG_DEB}" --extract "${deb}" "${dir}/files")
  file(WRITE "${dir}/source/debian/control"
    "Source: repack-check\nMaintainer: Repack check <repack-check@example.invalid>\n\n"
    "Package: repack-check\nArchitecture: all\nDescription: check\n the count\n")
  file(WRITE "${dir}/source/debian/changelog"
    "repack-check (1.0.0) unstable; urgency=medium\n\n  * Check.\n\n"
    " -- Repack check <repack-check@example.invalid>  Thu, 01 Jan 2026 00:00:00 +0000\n")
  execute_process(COMMAND "${DPKG_GENCONTROL}" -prepack-check "-P${dir}/files" -O "-f${dir}/files.list"
    WORKING_DIRECTORY "${dir}/source" RESULT_VARIABLE status OUTPUT_VARIABLE control ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR NOT control MATCHES "\nInstalled-Size: ([0-9]+)\n")
    message(FATAL_ERROR "dpkg-gencontrol counted no Installed-Size (${status}):\n${control}${errors}")
  endif()
  set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

function(written_size variable deb)
  run(size "${DPKG_DEB}" --field "${deb}" Installed-Size)
  string(STRIP "${size}" size)
  set(${variable} ${size} PARENT_SCOPE)
endfunction()

package(deb "${WORK}/repacked" repack)
counted_size(counted "${deb}" "${WORK}/counted")
written_size(written "${deb}")
if(NOT written EQUAL counted)
  message(SEND_ERROR "the repacked package says Installed-Size: ${written}; dpkg-gencontrol counts ${counted}")
endif()

package(plain_deb "${WORK}/plain")
written_size(cpack_size "${plain_deb}")
if(cpack_size EQUAL counted)
  message(SEND_ERROR "CPack alone wrote the size dpkg-gencontrol counts, ${counted}: the files tell nothing apart")
endif()

# The members of the ar archive, in dpkg's order, each owned by 0:0 with mode 644.
run(members "${AR}" tv "${deb}")
string(REGEX REPLACE "\n$" "" members "${members}")
string(REPLACE "\n" ";" members "${members}")
set(names)
foreach(member IN LISTS members)
  if(NOT member MATCHES "^rw-r--r-- 0/0 +[0-9]+ .* ([^ ]+)$")
    message(SEND_ERROR "a member of the package not owned by 0:0 with mode 644: ${member}")
  endif()
  string(REGEX REPLACE "^.* " "" name "${member}")
  list(APPEND names ${name})
endforeach()
if(NOT names STREQUAL "debian-binary;control.tar.gz;data.tar.gz")
  message(SEND_ERROR "the package's members are ${names}, not debian-binary, control.tar.gz and data.tar.gz")
endif()

# Every entry of both archives root's, by name and by number, with the mode Debian gives its kind.
foreach(part ctrl fsys)
  run(entries "${DPKG_DEB}" --${part}-tarfile "${deb}" COMMAND "${TAR}" -tv --numeric-owner -f -)
  string(REGEX REPLACE "\n$" "" entries "${entries}")
  string(REPLACE "\n" ";" entries "${entries}")
  list(LENGTH entries count)
  foreach(entry IN LISTS entries)
    if(entry MATCHES " ./usr/bin/program$")
      set(mode "-rwxr-xr-x")
    elseif(entry MATCHES "^d")
      set(mode "drwxr-xr-x")
    elseif(entry MATCHES "^l")
      set(mode "lrwxrwxrwx")
    else()
      set(mode "-rw-r--r--")
    endif()
    if(NOT entry MATCHES "^${mode} 0/0 ")
      message(SEND_ERROR "not ${mode} and owned by 0/0 in the package's ${part} archive: ${entry}")
    endif()
  endforeach()
  message(STATUS "${part} archive: ${count} entries, each owned by 0/0 with its mode")
endforeach()
message(STATUS "Installed-Size ${written}, as dpkg-gencontrol counts; CPack alone wrote ${cpack_size}")
