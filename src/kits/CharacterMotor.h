#pragma once
// Moves an upright capsule through the physics world: collide and slide, steps up kerbs, snaps
// down onto what it walks over. Not a component; the third-person controller keeps one, and
// anything else that needs a capsule that does not go through walls may too.
//
// The engine has no capsule cast, so each move first gathers what lies within its reach (one
// overlap query) and sweeps the capsule's spheres against those shapes directly; boxes, spheres
// and capsules are swept exactly as the engine's own sphere cast does, and a reach with a mesh
// in it goes through the engine's sphere casts instead.
//
// The capsule stands on `feet` (its lowest point) and is swept as a column of spheres close
// enough together that the dips between them stay within the skin. Moves stop `skin` short of
// what they touch, measured along the surface normal, because a cast that starts touching a
// collider does not see it.
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace engine {

class Transform;

class CharacterMotor {
 public:
  float radius = 0.4f;
  float height = 1.8f;       // caps included
  float stepHeight = 0.35f;  // kerbs up to this high are walked onto
  float skin = 0.02f;
  // Surfaces whose normal has at least this much up are ground; steeper ones are walls.
  float minGroundNormalY = 0.6f;
  LayerMask layerMask = Physics::kDefaultRaycastLayers;
  // Colliders on this transform and below it are the character's own and never block it.
  const Transform* self = nullptr;

  CharacterMotor() = default;
  // A copy gathers afresh.
  CharacterMotor(const CharacterMotor& o) { *this = o; }
  CharacterMotor& operator=(const CharacterMotor& o) {
    radius = o.radius;
    height = o.height;
    stepHeight = o.stepHeight;
    skin = o.skin;
    minGroundNormalY = o.minGroundNormalY;
    layerMask = o.layerMask;
    self = o.self;
    return *this;
  }

  struct CastResult {
    bool hit = false;
    float distance = 0;  // how far the capsule can go before it touches
    Vec3 normal{};
    Vec3 point{};
  };

  struct MoveResult {
    Vec3 feet{};
    bool grounded = false;  // standing on ground at the end
    Vec3 groundNormal{0, 1, 0};
    bool hitWall = false;
    bool hitGround = false;  // an airborne move came down onto ground
    bool hitCeiling = false;
  };

  // Sweeps the capsule from `feet` along the unit direction `dir`. Triggers and the character's
  // own colliders are passed through.
  CastResult castCapsule(Vec3 feet, Vec3 dir, float maxDistance) const;
  // Sweeps one of the capsule's spheres (0 the lowest, sphereCount() - 1 the highest).
  CastResult castSphere(Vec3 feet, int sphere, Vec3 dir, float maxDistance) const;
  int sphereCount() const;
  float sphereHeight(int sphere) const;

  // Moves along `displacement`, sliding along what it meets, at most `iterations` times.
  // With `flattenWalls` steep surfaces block as if they were upright, so a grounded walk does
  // not ride up an edge.
  Vec3 slide(Vec3 feet, Vec3 displacement, int iterations, bool flattenWalls,
             MoveResult& result) const;

  // One grounded move: up by the step height (as far as there is room), across, and back down
  // onto what is below, up to the step height under where it started. Falls back to a plain
  // slide when the step would land on something too steep. `grounded` in the result says
  // whether there is ground under the capsule at the end.
  MoveResult walk(Vec3 feet, Vec3 horizontal) const;

  // One airborne move: slides along the whole displacement; `hitGround` when it comes down on
  // ground.
  MoveResult fly(Vec3 feet, Vec3 displacement) const;

  // Ground within `distance` below the capsule: true and the distance to it (skin excluded).
  bool probeGround(Vec3 feet, float distance, float& groundDistance, Vec3& normal) const;

 private:
  struct Shape {
    ColliderShape type = ColliderShape::Box;
    Vec3 pos{};
    Quat rot{};
    Vec3 half{};         // boxes
    Vec3 thinAxis{};     // boxes: the axis they are thinnest along, and
    float thinHalf = 0;  // half their size along it, with room for rounding
    float radius = 0;    // spheres and capsules
    Vec3 a{}, b{};       // capsule segment
    Vec3 lo{}, hi{};     // its world box: a sweep whose box misses it cannot touch it
  };
  // The same, for a capsule of `count` spheres: a sweep of the column works the count out once.
  float sphereHeight(int sphere, int count) const;
  CastResult castSphere(Vec3 feet, int sphere, int count, Vec3 dir, float maxDistance) const;
  // Collects the shapes a move of the capsule from `feet` by up to `reach` can touch.
  void gather(Vec3 feet, float reach) const;
  bool ignored(const Collider* c) const;
  bool sphereCastSkipping(Vec3 origin, float r, Vec3 dir, float maxDistance, RaycastHit& hit) const;
  // How far a move can go before it stops `skin` short of the surface, measured along `n`.
  float backOff(float distance, Vec3 dir, Vec3 n) const;

  // Ends a move: casts from outside one see the world afresh.
  struct Done {
    const CharacterMotor* m;
    ~Done() { m->gathered_ = false; }
  };
  mutable std::vector<Collider*> found_;
  mutable std::vector<Shape> shapes_;
  mutable bool gathered_ = false;  // sweeps use shapes_; else the engine's casts
};

}  // namespace engine
