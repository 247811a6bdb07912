#pragma once
// The settings controls, built into a panel the menu provides: graphics quality, control
// scheme, music and sound levels, mouse sensitivity and inverted look, and the policy, rating
// and more-games links. They sit on a box named "Box", so the panel itself holds only that.
#include "content/SceneBuilder.h"

namespace content {

void buildSettingsPanel(SceneBuilder& b, engine::GameObject& panel);

}  // namespace content
