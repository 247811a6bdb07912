/*
 * Defines the function pointers, null at first, and fills them from the loader, collecting the
 * names it cannot find.
 */
#include "platform/render/GlApi.h"

namespace engine::gl {

#define SHIFTBOT_GL_DEFINE(type, name, symbol) type name = nullptr;
SHIFTBOT_GL_FUNCTIONS(SHIFTBOT_GL_DEFINE)
#undef SHIFTBOT_GL_DEFINE

bool load(void* (*getProcAddress)(const char* name), std::string& missing) {
  // The result is read from this string, so old text would look like a failure.
  missing.clear();
#define SHIFTBOT_GL_LOAD(type, name, symbol)                     \
  name = reinterpret_cast<type>(getProcAddress(#symbol));       \
  if (!name) missing += (missing.empty() ? "" : " ") + std::string(#symbol);
  SHIFTBOT_GL_FUNCTIONS(SHIFTBOT_GL_LOAD)
#undef SHIFTBOT_GL_LOAD
  return missing.empty();
}

}  // namespace engine::gl
