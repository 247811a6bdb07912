#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RaycastHit.h"

namespace engine {

class GameObject;
class Transform;
class Rigidbody;

// Queries against the physics world of the current engine. They see colliders as they were at the
// last physics step (or syncTransforms); colliders enabled since then are seen at once. They hit
// triggers too. A collider the origin starts inside is not reported.
class Physics {
 public:
  static constexpr int kIgnoreRaycastLayer = 2;
  static constexpr LayerMask kAllLayers = ~LayerMask{0};
  static constexpr LayerMask kDefaultRaycastLayers = ~(LayerMask{1} << kIgnoreRaycastLayer);
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static constexpr LayerMask layerBit(int layer) {
    return layer >= 0 && layer < 32 ? LayerMask{1} << layer : LayerMask{0};
  }

  // Nearest hit along the direction. A zero or non-finite direction finds nothing. Of hits at one
  // distance the same collider wins, whatever order colliders were made or moved in.
  static bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                      LayerMask layerMask = kDefaultRaycastLayers);
  static bool raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                      LayerMask layerMask = kDefaultRaycastLayers);
  // Sweeps a sphere; colliders it overlaps at the start are not reported.
  static bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                         float maxDistance = kInfinity,
                         LayerMask layerMask = kDefaultRaycastLayers);
  // Every collider touching the sphere.
  static std::vector<Collider*> overlapSphere(Vec3 center, float radius,
                                              LayerMask layerMask = kDefaultRaycastLayers);
  // Same, into `results` (cleared first; no allocation once it has room). Returns the count.
  static int overlapSphere(Vec3 center, float radius, std::vector<Collider*>& results,
                           LayerMask layerMask = kDefaultRaycastLayers);

  static Vec3 gravity();
  static void setGravity(Vec3 g);
  // Pushes transform changes to the colliders now instead of at the next step.
  static void syncTransforms();
};

}  // namespace engine
