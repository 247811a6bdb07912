#include "content/FootControls.h"

#include "kits/ThirdPersonController.h"
#include "platform/core/Engine.h"

namespace content {

void FootControls::update() {
  engine::ThirdPersonController* c = controller.get();
  if (!c || !c->isActiveAndEnabled() || engine().timeScale() <= 0) return;
  const engine::Input& in = engine().input();
  if (in.getKeyDown(kFlyKey)) c->toggleFly();
  if (in.getKey(kJumpKey)) c->jump();
}

}  // namespace content
