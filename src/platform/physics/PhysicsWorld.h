#pragma once
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

namespace engine {

class Collider;
class Rigidbody;
class RaycastVehicle;

// The engine's physics service: owns the simulation, steps it once per fixed step, syncs
// colliders with their transforms and reports trigger and collision events.
//
// Each step: transform changes are pushed to the colliders (unchanged ones are skipped), the
// simulation runs, dynamic bodies write their pose back, then trigger exits, trigger enters and
// collision enters are sent. Overlaps are judged at the poses the step started from.
//
// Events go to every behaviour (enabled or not) of each collider's object that is active and,
// when the collider's body sits on another object, of the body's object. A collider that leaves
// physics (disabled, deactivated or destroyed) while inside a trigger gets its exit at once,
// before it goes, on both sides that are still active; back in physics it gets a fresh enter
// after the next step. Solid contacts need a dynamic body on one side.
//
// Colliders and bodies that leave physics are parked in the simulation rather than removed, so
// pooled objects come and go without allocating; a scene load clears out the unused ones.
class PhysicsWorld final : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void physicsStep(float dt);
  void componentDestroyed(Component& c) override;
  void sceneLoaded() override;

  bool raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, LayerMask mask);
  bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit* hit, float maxDistance,
                  LayerMask mask);
  int overlapSphere(Vec3 center, float radius, std::vector<Collider*>& results, LayerMask mask);
  Vec3 gravity() const;
  void setGravity(Vec3 g);
  void syncTransforms();

  // Colliders and bodies taking part now.
  int colliderCount() const;
  int bodyCount() const;
  // Candidate pairs the broadphase keeps now: each costs a trigger test or a contact check a step.
  int pairCount() const;

  // The world of the current engine, made on first use.
  static PhysicsWorld& current();

  // Static solid colliders (no body, not triggers) taking part now, for baking level geometry.
  void staticSolids(std::vector<Collider*>& out);
  // Where a static solid collider came into physics or left it (enabled, disabled, destroyed,
  // reshaped): its world box and its object's layer. Moving one does not count.
  struct StaticChange {
    Vec3 lo, hi;
    int layer = 0;
  };
  // Changes are kept only while watched, so a world nobody navigates pays nothing.
  void watchStaticChanges(bool on);
  // Appends the changes since the last call to `out` and forgets them.
  void takeStaticChanges(std::vector<StaticChange>& out);

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class RaycastVehicle;
  void addCollider(Collider& c);
  // Without `notify` (the collider is being freed) no exits are sent.
  void removeCollider(Collider& c, bool notify = true);
  void colliderChanged(Collider& c);
  void addBody(Rigidbody& rb);
  void removeBody(Rigidbody& rb);
  void bodyChanged(Rigidbody& rb);
  void bodyVelocityChanged(Rigidbody& rb);
  bool bodySleeping(const Rigidbody& rb) const;
  void wakeBody(Rigidbody& rb);
  Rigidbody* attachedBody(const Collider& c) const;
  // Vehicles step their wheels before the bodies move and read their wheels back after.
  void addVehicle(RaycastVehicle& v);
  void removeVehicle(RaycastVehicle& v);
  Rigidbody* vehicleBody(const RaycastVehicle& v) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
