# Third-party libraries of the engine modules. Included from the top level, so the imported
# targets reach the caller.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
# The window, input and sound back ends.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# The renderer fetches OpenGL through the window at run time (no GL library to link); it needs
# the GL and stb headers (libgl-dev, which libsdl2-dev brings, and libstb-dev).
find_path(STB_INCLUDE_DIR stb/stb_truetype.h REQUIRED)
find_path(GL_COREARB_INCLUDE_DIR GL/glcorearb.h REQUIRED)
