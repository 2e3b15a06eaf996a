# nlohmann/json is headers only. The Windows cross build takes Debian's copy
# through an include folder that holds nothing but a link to
# /usr/include/nlohmann, so no other host header reaches the MinGW compiler.
# Offers the target name the library's own package config gives. utfcpp
# (libutfcpp-dev, the text reader's UTF-8 handling) is headers only too and
# comes through the same folder.
if(NOT TARGET nlohmann_json::nlohmann_json)
  if(NOT EXISTS /usr/include/nlohmann/json.hpp)
    message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev (scripts/deps.sh build)")
  endif()
  set(vx_json_include ${CMAKE_BINARY_DIR}/json-include)
  file(MAKE_DIRECTORY ${vx_json_include})
  file(CREATE_LINK /usr/include/nlohmann ${vx_json_include}/nlohmann SYMBOLIC)
  if(NOT EXISTS /usr/include/utf8cpp/utf8.h)
    message(FATAL_ERROR "utf8cpp/utf8.h not found: install libutfcpp-dev (scripts/deps.sh build)")
  endif()
  file(CREATE_LINK /usr/include/utf8cpp ${vx_json_include}/utf8cpp SYMBOLIC)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${vx_json_include})
endif()
