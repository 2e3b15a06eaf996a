# Compiles through ccache when the machine has it: the test run builds the
# tree several ways (player, sanitizers, fuzzers, browser, Windows), and the
# cache, outside the clone (ccache's own folder, ~/.cache/ccache), makes a
# second run, even from a fresh clone, compile almost nothing. The clone's
# paths are taken out of what is hashed and of the debug information (it
# names the sources relative to the clone's top), so that clones in other
# folders share the cache; the tests' precompiled header is cached too (the
# sloppiness it needs). -DVANTORIX_CCACHE=OFF compiles without it.
option(VANTORIX_CCACHE "Compile through ccache when it is installed" ON)
if(VANTORIX_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(VX_CCACHE_PROGRAM ccache)
  if(VX_CCACHE_PROGRAM)
    get_filename_component(vx_ccache_base ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
    set(vx_ccache_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${vx_ccache_base} CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros
        ${VX_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${vx_ccache_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${vx_ccache_launcher})
    add_compile_options(-fdebug-prefix-map=${vx_ccache_base}=.)
  endif()
endif()
