#pragma once
// The first scene: the consent screen until consent has been stored once, after that the
// splash with its loading bar; either way on to the intro. It also sets the start-up frame rate,
// screen sleep and quality, and builds the advert stack.
#include "platform/core/Engine.h"

namespace content {

void buildConsentSplash(engine::Engine& e);

}  // namespace content
