# orbelle_find_library_package(NAME DEBIAN PACKAGE... [PARTS FOUND_VARIABLE PACKAGE...]
#                              [FOR WHAT] [ARGS ARGUMENT...])
# find_package(NAME ARGUMENT...); when it fails, or when a part's FOUND variable (X11_Xdamage_FOUND,
# say) is false, configuring stops with one message that names the Debian packages to install:
# those of the missing parts, paired with their variables in PARTS, or DEBIAN where no part tells.
# FOR says what only some builds need the library for, and how to leave that out.
# A macro, so that what find_package sets is seen by the caller as usual.
macro(orbelle_find_library_package name)
  cmake_parse_arguments(orbelle_find "" "FOR" "DEBIAN;PARTS;ARGS" ${ARGN})
  find_package(${name} ${orbelle_find_ARGS} QUIET)
  set(orbelle_find_missing "")
  set(orbelle_find_packages "")
  set(orbelle_find_parts ${orbelle_find_PARTS})
  while(orbelle_find_parts)
    list(POP_FRONT orbelle_find_parts orbelle_find_variable orbelle_find_package)
    if(NOT ${orbelle_find_variable})
      string(REGEX REPLACE "_FOUND$" "" orbelle_find_part ${orbelle_find_variable})
      list(APPEND orbelle_find_missing ${orbelle_find_part})
      list(APPEND orbelle_find_packages ${orbelle_find_package})
    endif()
  endwhile()
  if(NOT ${name}_FOUND AND NOT orbelle_find_missing)
    set(orbelle_find_missing ${name})
    set(orbelle_find_packages ${orbelle_find_DEBIAN})
  endif()
  if(orbelle_find_missing)
    list(REMOVE_DUPLICATES orbelle_find_packages)
    list(JOIN orbelle_find_packages " " orbelle_find_packages)
    list(JOIN orbelle_find_missing ", " orbelle_find_missing)
    if(orbelle_find_FOR)
      set(orbelle_find_FOR " (${orbelle_find_FOR})")
    endif()
    message(FATAL_ERROR "The build needs ${name}${orbelle_find_FOR}, and this was not found: ${orbelle_find_missing}. On "
                        "Debian, install it with: sudo apt-get install --no-install-recommends ${orbelle_find_packages}")
  endif()
endmacro()

# Every library the build needs, found now, so that a missing one stops configuring with the name of
# its package rather than at the generate step or the link.
macro(orbelle_find_required_libraries)
  if(ORBELLE_QT6)
    orbelle_find_library_package(Qt6 DEBIAN qt6-base-dev libqt6opengl6-dev
      PARTS Qt6Widgets_FOUND qt6-base-dev Qt6OpenGLWidgets_FOUND libqt6opengl6-dev
      ARGS 6.4 COMPONENTS Widgets OpenGLWidgets)
  else()
    orbelle_find_library_package(Qt5 DEBIAN qtbase5-dev libqt5opengl5-dev
      PARTS Qt5Widgets_FOUND qtbase5-dev Qt5OpenGL_FOUND libqt5opengl5-dev
      ARGS 5.15 COMPONENTS Widgets OpenGL)
  endif()
  set(OpenGL_GL_PREFERENCE GLVND)
  orbelle_find_library_package(OpenGL DEBIAN libgl-dev libglu1-mesa-dev
    PARTS OpenGL_OpenGL_FOUND libgl-dev OpenGL_GLX_FOUND libgl-dev OPENGL_GLU_FOUND libglu1-mesa-dev
    ARGS COMPONENTS OpenGL GLX)
  # X11_FOUND tells of libX11 alone, so it is a part of its own.
  orbelle_find_library_package(X11 DEBIAN libx11-dev libxdamage-dev libxfixes-dev
    PARTS X11_FOUND libx11-dev X11_Xdamage_FOUND libxdamage-dev X11_Xfixes_FOUND libxfixes-dev)
  if(BUILD_TESTING)
    orbelle_find_library_package(GTest DEBIAN libgtest-dev FOR "for the tests, which -DBUILD_TESTING=OFF leaves out")
  endif()
  if(ORBELLE_BENCHMARK)
    orbelle_find_library_package(benchmark DEBIAN libbenchmark-dev
      FOR "for orbelle_bench, which -DORBELLE_BENCHMARK=OFF leaves out")
  endif()
endmacro()
