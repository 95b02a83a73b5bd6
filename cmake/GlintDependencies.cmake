# Every third-party library the project uses, found once and exposed as glint::<name> targets.
# All are Debian packages; the setup script installs them (see README.md).
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)

function(glint_pkg name module)
  pkg_check_modules(${name} REQUIRED IMPORTED_TARGET ${module})
  add_library(glint::${name} ALIAS PkgConfig::${name})
endfunction()

glint_pkg(minizip minizip)
glint_pkg(pugixml pugixml)
glint_pkg(png libpng)
glint_pkg(jpeg libjpeg)
glint_pkg(sdl2 sdl2)
glint_pkg(openmpt libopenmpt)
glint_pkg(vorbisfile vorbisfile)
add_library(glint::zlib ALIAS ZLIB::ZLIB)

if(GLINT_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(GLINT_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
