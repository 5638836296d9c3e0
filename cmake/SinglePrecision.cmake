# Holds every target's float arithmetic to plain IEEE single precision: each operation rounded on
# its own, no contraction into fused multiply-adds, no reassociation, no wider intermediates. The
# stored normals and drawn vertices are defined to the last bit of that arithmetic.
#
# orbelle_single_precision_flags(<compile> <link>) sets <compile> to the compile options that do it
# for this compiler and target, and <link> to the negations that also keep crtfastmath.o off the
# link line; it stops the configure where no options can.

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(${CMAKE_CURRENT_LIST_DIR}/TargetCpuFamily.cmake)

# flag_accepted_silently(<flag> <variable> [<earlier flag>...]): whether the compiler takes <flag>
# without a warning after the earlier flags. It is tried after them, as it is used: GCC warns of
# -fsigned-zeros after a user's -ffast-math unless -fno-associative-math came first.
function(flag_accepted_silently flag variable)
  string(MAKE_C_IDENTIFIER "ORBELLE_SILENT${flag}" cache_name)
  list(JOIN ARGN " " earlier)
  set(CMAKE_REQUIRED_FLAGS "-Werror ${earlier}")
  set(CMAKE_REQUIRED_QUIET ON)
  # The compile's warnings are the question. A link would get the earlier flags too, and Clang 21
  # warns there that -fno-finite-math-only is unused.
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  check_cxx_compiler_flag("${flag}" ${cache_name})
  set(${variable} ${${cache_name}} PARENT_SCOPE)
endfunction()

function(orbelle_single_precision_flags compile_variable link_variable)
  set(required -fno-fast-math -fno-associative-math -fno-reciprocal-math -fno-finite-math-only
               -fsigned-zeros -ffp-contract=off)
  set(flags)
  # Clang warns when these override a user's -ffast-math or -ffp-contract=fast, which is what they
  # are for; the warning is -Woverriding-option from Clang 16, -Woverriding-t-option before.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    foreach(quiet -Wno-overriding-option -Wno-overriding-t-option)
      flag_accepted_silently(${quiet} accepted)
      if(accepted)
        list(APPEND flags ${quiet})
        break()
      endif()
    endforeach()
  endif()
  foreach(flag IN LISTS required)
    flag_accepted_silently(${flag} accepted ${flags})
    if(NOT accepted)
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} rejects or warns about ${flag}, which keeps its float "
                          "arithmetic to plain IEEE single precision")
    endif()
    list(APPEND flags ${flag})
  endforeach()
  # Its effects on the results are the four negations above; Clang warns about it on targets where it
  # would also ask for trapping math, which it does not support there (arm, aarch64, riscv64).
  flag_accepted_silently(-fno-unsafe-math-optimizations accepted ${flags})
  set(link_flags -fno-fast-math)
  if(accepted)
    list(APPEND flags -fno-unsafe-math-optimizations)
    list(APPEND link_flags -fno-unsafe-math-optimizations)
  endif()

  # The x87 unit of 32-bit x86 keeps intermediates in 80 bits. What the compiler does decides, not
  # the name of the processor, which a cross toolchain file may leave empty.
  set(single_precision_source "
    #include <cfloat>
    #if FLT_EVAL_METHOD != 0
    #error float expressions are not evaluated in float
    #endif
    int main() { return 0; }")
  set(CMAKE_REQUIRED_FLAGS "${flags}")
  list(JOIN CMAKE_REQUIRED_FLAGS " " CMAKE_REQUIRED_FLAGS)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("${single_precision_source}" ORBELLE_FLOAT_IS_SINGLE_PRECISION)
  if(NOT ORBELLE_FLOAT_IS_SINGLE_PRECISION)
    if(ORBELLE_TARGET_CPU_FAMILY STREQUAL "x86_32")
      string(APPEND CMAKE_REQUIRED_FLAGS " -msse2 -mfpmath=sse")
      check_cxx_source_compiles("${single_precision_source}" ORBELLE_FLOAT_IS_SINGLE_PRECISION_WITH_SSE2)
      if(ORBELLE_FLOAT_IS_SINGLE_PRECISION_WITH_SSE2)
        list(APPEND flags -msse2 -mfpmath=sse)
      endif()
    endif()
    if(NOT ORBELLE_FLOAT_IS_SINGLE_PRECISION_WITH_SSE2)
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} evaluates float expressions in a wider format "
                          "(FLT_EVAL_METHOD is not 0) with these flags, and no flags of ours change that: "
                          "the table and the drawn vertices would get other bits. Build for a target "
                          "with single-precision float arithmetic (on 32-bit x86, one with SSE2).")
    endif()
  endif()
  set(${compile_variable} ${flags} PARENT_SCOPE)
  set(${link_variable} ${link_flags} PARENT_SCOPE)
endfunction()
