#include "platform/render/GlApi.h"

#include <SDL.h>

namespace engine::gl {

#define SHIFTBOT_GL_DEFINE(type, name, symbol) type name = nullptr;
SHIFTBOT_GL_FUNCTIONS(SHIFTBOT_GL_DEFINE)
#undef SHIFTBOT_GL_DEFINE

bool load(std::string& missing) {
  missing.clear();
#define SHIFTBOT_GL_LOAD(type, name, symbol)                     \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#symbol)); \
  if (!name) missing += (missing.empty() ? "" : " ") + std::string(#symbol);
  SHIFTBOT_GL_FUNCTIONS(SHIFTBOT_GL_LOAD)
#undef SHIFTBOT_GL_LOAD
  return missing.empty();
}

}  // namespace engine::gl
