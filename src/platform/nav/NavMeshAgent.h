#pragma once
// An agent that walks its object over the scene's navigation mesh toward a destination, steering
// round other agents. With no mesh baked (or the destination off it) it walks straight at the
// destination over the ground, so a scene without navigation still moves.
//
// The agent moves its transform in the fixed step; it stays on the ground the mesh was baked
// from. Disabling it stops it where it stands; warp() puts it somewhere at once.
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace engine {

class NavMeshAgent : public Behaviour {
 public:
  float speed = 3.5f;            // metres a second at full stride
  float acceleration = 8;        // m/s²
  float angularSpeed = 360;      // degrees a second it turns toward where it goes
  float stoppingDistance = 0;    // it stops this near the destination
  float radius = 0.5f;           // how much room it takes among other agents
  float height = 2;
  bool updateRotation = true;    // turn the object to face where it goes

  // Asks for a path there; false when the destination cannot be reached at all (then the agent
  // keeps its old path, or stands).
  bool setDestination(Vec3 target);
  Vec3 destination() const { return destination_; }
  bool hasPath() const { return hasPath_; }
  // Along the path from where it stands to the destination; 0 without a destination.
  float remainingDistance() const { return remaining_; }
  Vec3 velocity() const { return velocity_; }
  // Stops without losing the destination; resume by setting isStopped false.
  bool isStopped = false;
  // Puts the agent at `position` at once (snapped to the mesh when there is one), with no path.
  bool warp(Vec3 position);
  void resetPath();

  void onEnable() override;
  void onDisable() override;
  void fixedUpdate() override;

 private:
  friend class NavWorld;
  Vec3 destination_{};
  Vec3 velocity_{};
  float remaining_ = 0;
  bool hasPath_ = false;
  int32_t slot_ = -1;  // in the navigation world's crowd, while enabled
};

}  // namespace engine
