# The release player's build (VANTORIX_RELEASE; scripts/build-release.sh
# configures it): from the system it needs only the C library and OpenGL.
# SDL2, libvorbis, libogg, libpng, zlib, pugixml and the C++ runtime are
# linked in from static archives (SDL2 from the prefix build-release.sh
# builds it into, with X11, Wayland, ALSA and PulseAudio loaded at run time);
# unused code is left out and the program is stripped. The build's own
# tools (the glyph tessellator, the generators) are host programs and keep
# the system's shared libraries.
if(WIN32)
  message(FATAL_ERROR "VANTORIX_RELEASE: the Windows release is not built here yet")
endif()

# -Os: 7 % smaller than -O2, and the frame time the same within the
# benchmark's noise (the frame is the GPU's; docs/releasing.md has the figures).
set(VANTORIX_RELEASE_OPT "-Os" CACHE STRING "The release player's optimisation flag")
set(CMAKE_C_FLAGS_RELEASE "${VANTORIX_RELEASE_OPT} -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "${VANTORIX_RELEASE_OPT} -DNDEBUG")
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections -Wl,--as-needed -static-libstdc++ -static-libgcc -s)
option(VANTORIX_RELEASE_LTO "Link the release player with link-time optimisation" ON)
if(VANTORIX_RELEASE_LTO)
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
endif()

# The static archive for -lNAME: in the SDL prefix first, then the system's.
function(vx_static_archive name out)
  find_library(VX_STATIC_${name} NAMES lib${name}.a HINTS ${VX_RELEASE_PREFIX}/lib NO_CACHE)
  if(NOT VX_STATIC_${name})
    message(FATAL_ERROR "VANTORIX_RELEASE: no static lib${name}.a (scripts/build-release.sh installs them)")
  endif()
  set(${out} ${VX_STATIC_${name}} PARENT_SCOPE)
endfunction()

# Points an imported pkg-config target at the static archives of its
# --static link line; the C library's own parts stay as they are.
function(vx_link_statically target module)
  execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --static --libs-only-l ${module}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "VANTORIX_RELEASE: pkg-config --static --libs ${module} failed")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(libs "")
  foreach(flag ${flags})
    string(REGEX REPLACE "^-l" "" name "${flag}")
    if(name MATCHES "^(m|dl|pthread|rt|c)$")
      list(APPEND libs ${flag})
    else()
      vx_static_archive(${name} archive)
      list(APPEND libs ${archive})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES libs)
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

vx_link_statically(PkgConfig::SDL2 sdl2)
vx_link_statically(PkgConfig::PNG libpng)
vx_link_statically(PkgConfig::VORBISFILE vorbisfile)
vx_link_statically(PkgConfig::PUGIXML pugixml)
vx_static_archive(z vx_zlib_archive)
# FindZLIB names the shared library per configuration too.
set_target_properties(ZLIB::ZLIB PROPERTIES IMPORTED_LOCATION ${vx_zlib_archive}
  IMPORTED_LOCATION_RELEASE ${vx_zlib_archive} IMPORTED_LOCATION_DEBUG ${vx_zlib_archive})
