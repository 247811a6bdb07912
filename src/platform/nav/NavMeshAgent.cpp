#include "platform/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

// Until the navigation mesh lands: a straight walk over the ground.
namespace engine {

bool NavMeshAgent::setDestination(Vec3 target) {
  if (!target.isFinite()) return false;
  destination_ = target;
  hasPath_ = true;
  Vec3 d = target - transform().position();
  d.y = 0;
  remaining_ = d.length();
  return true;
}

bool NavMeshAgent::warp(Vec3 position) {
  if (!position.isFinite()) return false;
  transform().setPosition(position);
  resetPath();
  return true;
}

void NavMeshAgent::resetPath() {
  hasPath_ = false;
  remaining_ = 0;
  velocity_ = {};
}

void NavMeshAgent::onEnable() {}
void NavMeshAgent::onDisable() { velocity_ = {}; }

void NavMeshAgent::fixedUpdate() {
  if (!hasPath_ || isStopped) {
    velocity_ = {};
    return;
  }
  const float dt = engine().time().deltaTime;
  Vec3 at = transform().position();
  Vec3 d = destination_ - at;
  d.y = 0;
  remaining_ = d.length();
  if (remaining_ <= std::max(stoppingDistance, 1e-3f)) {
    velocity_ = {};
    return;
  }
  const Vec3 dir = d / remaining_;
  const float step = std::min(speed * dt, remaining_ - stoppingDistance);
  velocity_ = dir * speed;
  transform().setPosition(at + dir * step);
  if (updateRotation) transform().lookAt(at + dir * step + dir);
  remaining_ -= step;
}

}  // namespace engine
