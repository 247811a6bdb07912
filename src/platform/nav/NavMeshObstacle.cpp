/*
 * Keeps the obstacle on the navigation world's list while it is enabled.
 */
#include "platform/nav/NavMeshObstacle.h"

#include "platform/core/Engine.h"
#include "platform/nav/NavWorld.h"

namespace engine {

NavMeshObstacle::~NavMeshObstacle() {
  if (nav_) nav_->removeObstacle(*this);
}

void NavMeshObstacle::onEnable() {
  nav_ = &engine().service<NavWorld>();
  nav_->addObstacle(*this);
}

void NavMeshObstacle::onDisable() {
  if (nav_) nav_->removeObstacle(*this);
  // With this cleared, the destructor has nothing left to remove.
  nav_ = nullptr;
}

}  // namespace engine
