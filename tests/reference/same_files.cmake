# cmake -DPYTHON=... -DREFERENCE_DIR=... -DSCRATCH_DIR=... -P same_files.cmake
# Runs make_reference.py in an empty SCRATCH_DIR and fails unless it writes exactly the .txt files
# of REFERENCE_DIR (CMakeLists.txt aside), each byte for byte the same.
file(REMOVE_RECURSE "${SCRATCH_DIR}")
file(MAKE_DIRECTORY "${SCRATCH_DIR}")
execute_process(COMMAND "${PYTHON}" -B "${REFERENCE_DIR}/make_reference.py"
  WORKING_DIRECTORY "${SCRATCH_DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_reference.py failed: ${status}")
endif()

file(GLOB written RELATIVE "${SCRATCH_DIR}" "${SCRATCH_DIR}/*")
file(GLOB committed RELATIVE "${REFERENCE_DIR}" "${REFERENCE_DIR}/*.txt")
list(REMOVE_ITEM committed CMakeLists.txt)
list(SORT written)
list(SORT committed)
if(NOT written STREQUAL committed)
  message(FATAL_ERROR "make_reference.py writes [${written}], the repository holds [${committed}]")
endif()

set(differing "")
foreach(name IN LISTS written)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SCRATCH_DIR}/${name}" "${REFERENCE_DIR}/${name}"
    RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    list(APPEND differing "${name}")
  endif()
endforeach()
if(differing)
  message(FATAL_ERROR "these committed files differ from what make_reference.py writes: ${differing}\n"
                      "compare them with the files it wrote in ${SCRATCH_DIR}")
endif()
list(LENGTH written count)
message(STATUS "make_reference.py writes the ${count} committed files, byte for byte")
