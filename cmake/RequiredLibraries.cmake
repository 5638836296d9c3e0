# orbelle_find_library_package(NAME DEBIAN PACKAGE... [FOUND VARIABLE...] ARGS ARGUMENT...)
# find_package(NAME ARGUMENT...); when it fails, or when any FOUND variable (a component's, say
# X11_Xdamage_FOUND) is false, configuring stops with one message that names the Debian packages to
# install. A macro, so that what find_package sets is seen by the caller as usual.
macro(orbelle_find_library_package name)
  cmake_parse_arguments(orbelle_find "" "" "DEBIAN;FOUND;ARGS" ${ARGN})
  find_package(${name} ${orbelle_find_ARGS} QUIET)
  set(orbelle_find_missing "")
  foreach(orbelle_find_variable IN ITEMS ${name}_FOUND LISTS orbelle_find_FOUND)
    if(NOT ${orbelle_find_variable})
      string(REGEX REPLACE "_FOUND$" "" orbelle_find_part ${orbelle_find_variable})
      list(APPEND orbelle_find_missing ${orbelle_find_part})
    endif()
  endforeach()
  if(orbelle_find_missing)
    list(JOIN orbelle_find_DEBIAN " " orbelle_find_packages)
    list(JOIN orbelle_find_missing ", " orbelle_find_missing)
    message(FATAL_ERROR "The build needs ${name}, and this was not found: ${orbelle_find_missing}. On "
                        "Debian, install it with: sudo apt-get install --no-install-recommends ${orbelle_find_packages}")
  endif()
endmacro()

# Every library the build needs, found now, so that a missing one stops configuring with the name of
# its package rather than at the generate step or the link.
macro(orbelle_find_required_libraries)
  if(ORBELLE_QT6)
    orbelle_find_library_package(Qt6 DEBIAN qt6-base-dev libqt6opengl6-dev
      FOUND Qt6Widgets_FOUND Qt6OpenGLWidgets_FOUND ARGS 6.4 COMPONENTS Widgets OpenGLWidgets)
  else()
    orbelle_find_library_package(Qt5 DEBIAN qtbase5-dev libqt5opengl5-dev
      FOUND Qt5Widgets_FOUND Qt5OpenGL_FOUND ARGS 5.15 COMPONENTS Widgets OpenGL)
  endif()
  set(OpenGL_GL_PREFERENCE GLVND)
  orbelle_find_library_package(OpenGL DEBIAN libgl-dev libglu1-mesa-dev
    FOUND OpenGL_OpenGL_FOUND OpenGL_GLX_FOUND OPENGL_GLU_FOUND ARGS COMPONENTS OpenGL GLX)
  orbelle_find_library_package(X11 DEBIAN libx11-dev libxdamage-dev libxfixes-dev
    FOUND X11_Xdamage_FOUND X11_Xfixes_FOUND)
  if(BUILD_TESTING)
    orbelle_find_library_package(GTest DEBIAN libgtest-dev)
  endif()
  if(ORBELLE_BENCHMARK)
    orbelle_find_library_package(benchmark DEBIAN libbenchmark-dev)
  endif()
endmacro()
