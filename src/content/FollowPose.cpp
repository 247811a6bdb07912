/*
 * Copies position and rotation, not scale, each frame; without a source it stays put.
 */
#include "content/FollowPose.h"

namespace content {

void FollowPose::update() {
  const engine::Transform* s = source.get();
  if (!s) return;
  transform().setPosition(s->position());
  transform().setRotation(s->rotation());
}

}  // namespace content
