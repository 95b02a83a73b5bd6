# Warnings and sanitizers for the project's own targets (never for third-party code).
add_library(glint_build_flags INTERFACE)
target_compile_options(glint_build_flags INTERFACE -Wall -Wextra)
if(GLINT_WERROR)
  target_compile_options(glint_build_flags INTERFACE -Werror)
endif()
if(GLINT_SANITIZE)
  target_compile_options(glint_build_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(glint_build_flags INTERFACE -fsanitize=address,undefined)
endif()
if(GLINT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "GLINT_FUZZ needs clang (CXX=clang++)")
  endif()
  target_compile_options(glint_build_flags INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(glint_build_flags INTERFACE -fsanitize=address,undefined)
endif()
