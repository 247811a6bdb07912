#pragma once
// The intro cutscene's scene: a camera flight over the city with subtitles, skippable from the
// second viewing on; it goes on to the tutorial on a first start, else to the menu.
#include "platform/core/Engine.h"

namespace content {

void buildIntroScene(engine::Engine& e);

}  // namespace content
