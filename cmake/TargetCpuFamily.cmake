# Sets ORBELLE_TARGET_CPU_FAMILY to x86_64, x86_32 or other: the CPU that the compiler builds for,
# with the user's flags and the toolchain file. The compiler's own macros decide, not
# CMAKE_SYSTEM_PROCESSOR, which a cross toolchain file may leave empty and which -m32 on an x86-64
# machine leaves at x86_64.

include(CheckCXXSourceCompiles)

function(orbelle_target_cpu_family variable)
  set(CMAKE_REQUIRED_QUIET ON)
  # Only the preprocessor is asked: nothing needs linking.
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  check_cxx_source_compiles("
    #if !defined(__x86_64__)
    #error not x86-64
    #endif
    int main() { return 0; }" ORBELLE_COMPILER_DEFINES_X86_64)
  check_cxx_source_compiles("
    #if !defined(__i386__)
    #error not 32-bit x86
    #endif
    int main() { return 0; }" ORBELLE_COMPILER_DEFINES_I386)
  if(ORBELLE_COMPILER_DEFINES_X86_64)
    set(${variable} x86_64 PARENT_SCOPE)
  elseif(ORBELLE_COMPILER_DEFINES_I386)
    set(${variable} x86_32 PARENT_SCOPE)
  else()
    set(${variable} other PARENT_SCOPE)
  endif()
endfunction()

orbelle_target_cpu_family(ORBELLE_TARGET_CPU_FAMILY)
