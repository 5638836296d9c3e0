# cmake -DWORK=DIR -DGENERATOR=G -DCOMPILER=CXX -DCOMPILER_ID=ID -DTARGET_CPU_FAMILY=FAMILY
#       [-DTOOLCHAIN=FILE] [-DCROSS_OPTIONS=A|B] -P single_precision_test.cmake
# Configures plain_float/ with each flag that cmake/SinglePrecision.cmake must override, for the
# build's own compiler and target, and requires that the arithmetic stays exact or that
# configuring stops with the module's own message. Each case also builds the program without the
# module's flags, which must come out inexact where the flag can change anything, so that the
# case is seen to test something.
cmake_minimum_required(VERSION 3.25)

set(source "${CMAKE_CURRENT_LIST_DIR}/plain_float")
set(configure_options -G "${GENERATOR}" -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_BUILD_TYPE=Release)
if(TOOLCHAIN)
  list(APPEND configure_options --toolchain "${TOOLCHAIN}")
endif()
if(CROSS_OPTIONS)
  string(REPLACE "|" ";" cross_options "${CROSS_OPTIONS}")
  list(APPEND configure_options ${cross_options})
endif()

# plain(NAME FLAGS EXPECT): EXPECT is "exact", or "stops" for a configure that must fail with the
# module's message about wider float expressions.
function(plain name flags expect)
  set(dir "${WORK}/${name}")
  file(REMOVE_RECURSE "${dir}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${source}" -B "${dir}" ${configure_options} "-DCMAKE_CXX_FLAGS=${flags}"
    RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expect STREQUAL "stops")
    if(configured EQUAL 0)
      message(SEND_ERROR "${name}: configuring with '${flags}' went on; it must stop")
    elseif(NOT output MATCHES "evaluates float expressions in a wider format")
      message(SEND_ERROR "${name}: configuring with '${flags}' stopped, but not for wider float expressions:\n${output}")
    else()
      message(STATUS "${name}: configuring with '${flags}' stops, as it must")
    endif()
    return()
  endif()
  if(NOT configured EQUAL 0)
    message(SEND_ERROR "${name}: configuring with '${flags}' failed:\n${output}")
    return()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${dir}" RESULT_VARIABLE built OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT built EQUAL 0)
    message(SEND_ERROR "${name}: building or running plain_float with '${flags}' failed:\n${output}")
    return()
  endif()
  file(STRINGS "${dir}/plain_float.txt" guarded)
  file(STRINGS "${dir}/plain_float_unguarded.txt" unguarded)
  list(FILTER guarded INCLUDE REGEX " differs: ")
  if(guarded)
    list(JOIN guarded "\n  " guarded)
    message(SEND_ERROR "${name}: with '${flags}' and the module's flags after them:\n  ${guarded}")
  else()
    message(STATUS "${name}: with '${flags}' every result is exact")
  endif()
  # Contraction needs fused multiply-adds to contract into, which not every CPU has.
  set(changed ${unguarded})
  list(FILTER changed INCLUDE REGEX " differs: ")
  if(NOT changed AND (NOT name STREQUAL "contraction" OR "fused multiply-add: yes" IN_LIST unguarded))
    message(SEND_ERROR "${name}: even without the module's flags '${flags}' changed no result, so the case tests nothing")
  endif()
endfunction()

plain(fast-math "-O2 -ffast-math" exact)
# On x86 the baseline has no fused multiply-add: the machine's own instructions bring it, where it has it.
if(TARGET_CPU_FAMILY MATCHES "^x86_" AND NOT TOOLCHAIN)
  plain(contraction "-O2 -ffp-contract=fast -march=native" exact)
else()
  plain(contraction "-O2 -ffp-contract=fast" exact)
endif()
# Only 32-bit x86 can take float arithmetic to SSE2: there the module must, and elsewhere on x86
# GCC's x87 arithmetic must stop the configure. Clang has no x87 float arithmetic on x86-64, and
# other CPUs have no such flag.
if(TARGET_CPU_FAMILY STREQUAL "x86_32")
  plain(x87 "-O2 -mfpmath=387" exact)
elseif(TARGET_CPU_FAMILY STREQUAL "x86_64" AND COMPILER_ID STREQUAL "GNU")
  plain(x87 "-O2 -mfpmath=387" stops)
else()
  message(STATUS "x87: -mfpmath=387 does not apply to this compiler and target")
endif()
