# Builds the native player as Debian builds its packages: the hardening flags
# of dpkg-buildflags, all its features on (bindnow too): a strong stack
# protector, fortified C library calls, format checks, relocations made
# read-only and bound at start-up. Its optimisation
# and debug flags are the build type's, its path map compiler_cache.cmake's.
# Only where they apply: not when cross-building, nor in a Debug build
# (fortified calls need the optimiser), nor under the sanitizers (which
# fortified calls would hide faults from). -DVANTORIX_HARDENING=OFF leaves
# them out.
option(VANTORIX_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
if(VANTORIX_HARDENING AND NOT CMAKE_CROSSCOMPILING AND NOT VANTORIX_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL Debug)
  find_program(VX_DPKG_BUILDFLAGS dpkg-buildflags)
  if(VX_DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${VX_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE vx_flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE vx_status)
      if(NOT vx_status EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${vx_status})")
      endif()
      separate_arguments(vx_flags UNIX_COMMAND "${vx_flags}")
      list(FILTER vx_flags EXCLUDE REGEX "^-(g|O.*|ffile-prefix-map=.*)$")
      if(kind STREQUAL LDFLAGS)
        add_link_options(${vx_flags})
      else()
        add_compile_options(${vx_flags})
      endif()
    endforeach()
  endif()
endif()
