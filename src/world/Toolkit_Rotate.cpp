/*
 * Turns by rate times frame time: at 90 degrees per second, a 0.02 s frame turns 1.8 degrees.
 */
#include "world/Toolkit_Rotate.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

void LocalSpin::update() {
  const float dt = engine::time::deltaTime();
  if (dt <= 0) return;
  transform().rotate(engine::Vec3{X, Y, Z} * dt);
}
