# The libraries of the Windows build, cross-built from Debian's sources into
# VX_WINDOWS_PREFIX by scripts/windows/build-deps.sh and linked statically,
# so vantorix.exe needs only what every Windows has (opengl32, glu32, gdi32,
# user32, winmm, ...). Each is offered under the target name the Linux
# build's pkg-config lookup gives it, so every folder links the same way.
if(NOT VX_WINDOWS_PREFIX)
  message(FATAL_ERROR "VX_WINDOWS_PREFIX must name the prefix of the cross-built libraries")
endif()
list(PREPEND CMAKE_PREFIX_PATH ${VX_WINDOWS_PREFIX})
list(APPEND CMAKE_FIND_ROOT_PATH ${VX_WINDOWS_PREFIX})
# One executable: the C and C++ runtimes and winpthreads inside it too.
add_link_options(-static -static-libgcc -static-libstdc++)

# zlib's static archive from libz-mingw-w64-dev, not its DLL's import
# library: FreeType and libpng were built against it.
find_library(VX_ZLIB_STATIC NAMES libz.a REQUIRED)
set(ZLIB_LIBRARY ${VX_ZLIB_STATIC} CACHE FILEPATH "zlib, linked statically" FORCE)
set(ZLIB_LIBRARY_RELEASE ${VX_ZLIB_STATIC} CACHE FILEPATH "zlib, linked statically" FORCE)
find_package(ZLIB REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(Vorbis REQUIRED CONFIG)
find_package(freetype REQUIRED CONFIG)
find_package(PNG REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(pugixml REQUIRED CONFIG)

function(vx_windows_dependency name)
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  target_link_libraries(PkgConfig::${name} INTERFACE ${ARGN})
endfunction()
vx_windows_dependency(SDL2 SDL2::SDL2-static)
vx_windows_dependency(VORBISFILE Vorbis::vorbisfile)
vx_windows_dependency(FREETYPE freetype)
vx_windows_dependency(GLU glu32 OpenGL::GL)
vx_windows_dependency(PNG PNG::PNG)
vx_windows_dependency(PUGIXML pugixml::pugixml)
# Dear ImGui, laid out as Debian's libimgui-dev (scripts/imgui/CMakeLists.txt).
find_library(VX_IMGUI_LIBRARY NAMES libimgui.a REQUIRED)
vx_windows_dependency(IMGUI ${VX_IMGUI_LIBRARY} SDL2::SDL2-static OpenGL::GL)
set_target_properties(PkgConfig::IMGUI PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${VX_WINDOWS_PREFIX}/include/imgui)

# The .vxshow reader's JSON library: Debian's headers, nothing else of /usr/include.
include(${CMAKE_CURRENT_LIST_DIR}/../json_headers.cmake)

# FFmpeg is not cross-built: --record says so in the Windows build.
set(VANTORIX_RECORD OFF CACHE BOOL "" FORCE)

# Build-time tools run on this machine: a native build directory has them.
if(NOT VX_HOST_BUILD)
  message(FATAL_ERROR "VX_HOST_BUILD must name a native build directory with the host tools")
endif()

# stb is headers only (the tests read PNGs back with it); Debian's copy
# serves, and its one implementation file is compiled here, as Linux has it
# in libstb.
file(WRITE ${CMAKE_BINARY_DIR}/stb_image_impl.c "#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n")
add_library(vx_stb_image STATIC ${CMAKE_BINARY_DIR}/stb_image_impl.c)
target_include_directories(vx_stb_image PUBLIC /usr/include/stb)
vx_windows_dependency(STB vx_stb_image)
