# Third-party libraries of the engine modules. Included from the top level, so the imported
# targets reach the caller.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
# The window, input and sound back ends.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# The renderer fetches OpenGL through the window at run time (no GL library to link); it needs
# the GL and stb headers (libgl-dev, which libsdl2-dev brings, and libstb-dev).
find_path(STB_INCLUDE_DIR stb/stb_truetype.h REQUIRED)
find_path(GL_COREARB_INCLUDE_DIR GL/glcorearb.h REQUIRED)
# Navigation meshes and crowds (librecast-dev ships neither a CMake package nor a pkg-config file).
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
add_library(RecastNavigation INTERFACE IMPORTED)
target_include_directories(RecastNavigation INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(RecastNavigation INTERFACE ${DETOUR_CROWD_LIBRARY} ${DETOUR_LIBRARY}
                      ${RECAST_LIBRARY})
