/*
 * Passes destinations, warps and resets to the navigation world while that world has a mesh, and
 * otherwise keeps the path state in its own fields. Enabling registers the agent there, which sets
 * nav_ and slot_; disabling or destroying it takes the record away again. For an agent outside the
 * crowd, fixedUpdate walks toward whatever destination_ and hasPath_ hold.
 */
#include "platform/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/nav/NavWorld.h"

// In the crowd the navigation world moves the agent; without a mesh (or standing off it) the
// agent walks straight at its destination over the ground.
namespace engine {

// Leaves out nav_, slot_ and inCrowd_: the world's record points at one agent, so a copy must
// register itself.
NavMeshAgent::NavMeshAgent(const NavMeshAgent& o)
    : Behaviour(o),
      speed(o.speed),
      acceleration(o.acceleration),
      angularSpeed(o.angularSpeed),
      stoppingDistance(o.stoppingDistance),
      radius(o.radius),
      height(o.height),
      updateRotation(o.updateRotation),
      isStopped(o.isStopped),
      destination_(o.destination_),
      hasPath_(o.hasPath_) {}

NavMeshAgent::~NavMeshAgent() {
  if (nav_) nav_->removeAgent(*this);
}

bool NavMeshAgent::setDestination(Vec3 target) {
  if (!target.isFinite()) return false;
  if (nav_ && nav_->hasMesh()) return nav_->agentDestination(*this, target);
  destination_ = target;
  hasPath_ = true;
  Vec3 d = target - transform().position();
  d.y = 0;
  remaining_ = d.length();
  return true;
}

float NavMeshAgent::remainingDistance() const {
  // Whatever clears nav_ clears inCrowd_ too, so nav_ needs no check here.
  if (isOnNavMesh()) return nav_->agentRemaining(*this);
  return remaining_;
}

bool NavMeshAgent::warp(Vec3 position) {
  if (!position.isFinite()) return false;
  if (nav_ && nav_->hasMesh()) return nav_->agentWarp(*this, position);
  transform().setPosition(position);
  resetPath();
  return true;
}

void NavMeshAgent::resetPath() {
  if (nav_ && nav_->hasMesh()) {
    nav_->agentResetPath(*this);
    return;
  }
  hasPath_ = false;
  remaining_ = 0;
  velocity_ = {};
}

void NavMeshAgent::onEnable() {
  engine().service<NavWorld>().addAgent(*this);
}

void NavMeshAgent::onDisable() {
  velocity_ = {};
  if (nav_) nav_->removeAgent(*this);
}

bool NavMeshAgent::isOnNavMesh() const {
  return inCrowd_;
}

void NavMeshAgent::fixedUpdate() {
  if (isOnNavMesh()) return;  // the navigation world's step moves it
  if (!hasPath_ || isStopped) {
    velocity_ = {};
    return;
  }
  const float dt = engine().time().deltaTime;
  Vec3 at = transform().position();
  Vec3 d = destination_ - at;
  d.y = 0;
  remaining_ = d.length();
  // The 1e-3 floor also keeps the division below from a zero length.
  if (remaining_ <= std::max(stoppingDistance, 1e-3f)) {
    velocity_ = {};
    return;
  }
  const Vec3 dir = d / remaining_;
  // At speed 3.5, dt 0.02 and stoppingDistance 1, an agent 1.03 away steps 0.03 instead of 0.07.
  const float step = std::min(speed * dt, remaining_ - stoppingDistance);
  velocity_ = dir * speed;
  transform().setPosition(at + dir * step);
  if (updateRotation) transform().lookAt(at + dir * step + dir);
  remaining_ -= step;
}

}  // namespace engine
