/*
 * Forwards static calls to the physics world of the current engine. Without a current engine,
 * queries find nothing and changes are dropped, so callers need no check of their own. The
 * RaycastHit accessors look up the collider on each call instead of storing what belongs to it.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

GameObject* RaycastHit::gameObject() const {
  Collider* c = collider.get();
  // The collider is looked up through its reference, and a null result is passed on instead of
  // being followed.
  return c ? &c->gameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
  Collider* c = collider.get();
  return c ? &c->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
  Collider* c = collider.get();
  // Null can mean either that the collider is gone or that it belongs to no body.
  return c ? c->attachedRigidbody() : nullptr;
}

bool Physics::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                      LayerMask layerMask) {
  // `hit` is left untouched on this path, so it is only worth reading after a true result.
  if (!Engine::hasCurrent()) return false;
  return PhysicsWorld::current().raycast(origin, direction, &hit, maxDistance, layerMask);
}

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask) {
  if (!Engine::hasCurrent()) return false;
  return PhysicsWorld::current().raycast(origin, direction, nullptr, maxDistance, layerMask);
}

bool Physics::sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                         float maxDistance, LayerMask layerMask) {
  if (!Engine::hasCurrent()) return false;
  return PhysicsWorld::current().sphereCast(origin, radius, direction, &hit, maxDistance,
                                            layerMask);
}

std::vector<Collider*> Physics::overlapSphere(Vec3 center, float radius, LayerMask layerMask) {
  std::vector<Collider*> out;
  overlapSphere(center, radius, out, layerMask);
  return out;
}

int Physics::overlapSphere(Vec3 center, float radius, std::vector<Collider*>& results,
                           LayerMask layerMask) {
  // Cleared before the engine check, so old results never remain when there is no engine.
  results.clear();
  if (!Engine::hasCurrent()) return 0;
  return PhysicsWorld::current().overlapSphere(center, radius, results, layerMask);
}

Vec3 Physics::gravity() {
  // The fallback is only reported, not stored: setGravity without an engine has no effect on it.
  return Engine::hasCurrent() ? PhysicsWorld::current().gravity() : Vec3{0, -9.81f, 0};
}

void Physics::setGravity(Vec3 g) {
  if (Engine::hasCurrent()) PhysicsWorld::current().setGravity(g);
}

void Physics::syncTransforms() {
  if (Engine::hasCurrent()) PhysicsWorld::current().syncTransforms();
}

}  // namespace engine
