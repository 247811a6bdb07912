#pragma once
// The first scene until the front end's splash replaces it: the consent screen while consent
// has not been stored, else a short pass on to the intro. Either way it builds the advert stack.
#include "platform/core/Engine.h"

namespace content {

void buildConsentSplash(engine::Engine& e);

}  // namespace content
