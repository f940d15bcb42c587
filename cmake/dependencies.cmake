# Every outside library the engine uses, gathered behind one interface target.
find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED)
find_package(X11 REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
pkg_check_modules(SDL REQUIRED IMPORTED_TARGET sdl)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbisenc vorbis ogg)
find_path(LIB3DS_INCLUDE_DIR lib3ds/file.h REQUIRED)
find_library(LIB3DS_LIBRARY 3ds REQUIRED)
# The sync editor's project files are XML.
find_package(EXPAT REQUIRED)

add_library(quelmar_deps INTERFACE)
target_include_directories(quelmar_deps INTERFACE ${LIB3DS_INCLUDE_DIR})
target_link_libraries(quelmar_deps INTERFACE
  PkgConfig::SDL OpenGL::GL X11::X11 PNG::PNG JPEG::JPEG PkgConfig::VORBIS
  ${LIB3DS_LIBRARY} EXPAT::EXPAT m)
