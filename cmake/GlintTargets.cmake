# Helpers that keep the per-folder CMake files short.

# glint_add_library(<target> <folder> DEPS <our libraries...> THIRD_PARTY <targets...>)
# A static library of every .cpp below <folder>; the folder's parent is the include root,
# so sources include "engine/foundation/object.h" style paths. Our own libraries are linked
# PUBLIC (their headers are part of this one's); third-party ones PRIVATE, since their
# headers stay inside the .cpp files.
function(glint_add_library target folder)
  cmake_parse_arguments(ARG "" "" "DEPS;THIRD_PARTY" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_THIRD_PARTY} glint_build_flags)
endfunction()

# glint_add_tool(<name> SOURCES <files...> DEPS <targets...>): a program at <build>/tools/<name>.
function(glint_add_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} glint_build_flags)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endfunction()
