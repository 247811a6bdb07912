#pragma once
// An agent that walks its object over the scene's navigation mesh toward a destination, steering
// round other agents. With no mesh baked (or the destination off it) it walks straight at the
// destination over the ground, so a scene without navigation still moves.
//
// The agent moves its transform in the fixed step; it stays on the ground the mesh was baked
// from. Disabling it stops it where it stands (it leaves the crowd); warp() puts it somewhere at
// once. Moving its transform from outside puts it there too, keeping its destination.
//
// With a mesh, a destination set again each frame costs no path search each frame: while it
// stays within the world's repathDistance of the one last planned for, the agent follows it
// along its corridor; beyond that a new path is asked for, a few agents a step (NavWorld).
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace engine {

class NavWorld;

class NavMeshAgent : public Behaviour {
 public:
  float speed = 3.5f;          // metres a second at full stride
  float acceleration = 8;      // m/s²
  float angularSpeed = 360;    // degrees a second it turns toward where it goes
  float stoppingDistance = 0;  // it stops this near the destination
  float radius = 0.5f;         // how much room it takes among other agents
  float height = 2;
  bool updateRotation = true;  // turn the object to face where it goes

  // Asks for a path there; false when the destination cannot be reached at all: not finite, or
  // (with a mesh) off it (then the agent keeps its old path, or stands). A destination on the
  // mesh that no path reaches takes the agent as near as the mesh goes.
  bool setDestination(Vec3 target);
  Vec3 destination() const { return destination_; }
  bool hasPath() const { return hasPath_; }
  // Along the path from where it stands to the destination; 0 without a destination.
  float remainingDistance() const;
  Vec3 velocity() const { return velocity_; }
  // Walking in the navigation world's crowd (else it walks straight).
  bool isOnNavMesh() const;
  // Stops without losing the destination; resume by setting isStopped false.
  bool isStopped = false;
  // Puts the agent at `position` at once (snapped to the mesh when there is one), with no path.
  // False, and it stays, for a position that is not finite or off the mesh.
  bool warp(Vec3 position);
  void resetPath();

  NavMeshAgent() = default;
  NavMeshAgent(const NavMeshAgent& o);
  ~NavMeshAgent() override;

  void onEnable() override;
  void onDisable() override;
  void fixedUpdate() override;

 private:
  friend class NavWorld;
  Vec3 destination_{};
  Vec3 velocity_{};
  float remaining_ = 0;
  bool hasPath_ = false;
  NavWorld* nav_ = nullptr;  // while enabled
  int32_t slot_ = -1;        // its record there
  bool inCrowd_ = false;     // that record is in the crowd
};

}  // namespace engine
