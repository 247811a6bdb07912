/*
 * Moves an upright capsule through the level by sweeping a stack of spheres in its place. walk,
 * fly and probeGround first call gather, which copies the colliders in reach into plain shapes;
 * the sweeps then test those, or use the engine's casts when a mesh is near. slide turns the hits
 * into motion along surfaces, with stops held back to leave the skin gap. The gathered shapes are
 * members written from const methods, so one motor must not be used by two threads at once, and
 * gather's reach must cover each sweep of the move.
 */
#include "kits/CharacterMotor.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/RecycledHeap.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/SphereCollider.h"

namespace engine {

namespace {
constexpr int kMaxSkips = 4;          // triggers or own colliders passed through per cast
constexpr float kMinCos = 0.2f;       // grazing contacts back off at most skin / kMinCos
constexpr float kEdgeGroundY = 0.3f;  // a kerb edge we are coming down onto still holds us
// Far more than the rounding of a sweep in a level's coordinates: a sweep that keeps this far
// clear of a box's thinnest slab misses the box whatever the exact test would round to.
constexpr float kSlabSlack = 0.01f;
}  // namespace

int CharacterMotor::sphereCount() const {
  const float span = std::max(0.f, height - 2 * radius);
  // Spheres 0.6 radii apart dip in by under 2% of the radius between them.
  const float spacing = std::max(radius * 0.6f, 1e-3f);
  // Height 2 and radius 0.5 give a span of 1 and a spacing of 0.3, so 3.33 rounds up to 4 gaps and
  // 5 spheres. The small subtraction stops rounding noise on an exact multiple from adding a
  // sphere. A body no taller than its width has span 0 and gets one.
  return 1 + static_cast<int>(std::ceil(span / spacing - 1e-4f));
}

float CharacterMotor::sphereHeight(int sphere) const {
  return sphereHeight(sphere, sphereCount());
}

float CharacterMotor::sphereHeight(int sphere, int n) const {
  const float span = std::max(0.f, height - 2 * radius);
  // Sphere 0 rests on the feet and the last one touches the top: five spheres on a body of height
  // 2 and radius 0.5 sit at 0.5, 0.75, 1, 1.25 and 1.5. The test on n avoids dividing by zero.
  return radius + (n > 1 ? span * static_cast<float>(sphere) / static_cast<float>(n - 1) : 0.f);
}

bool CharacterMotor::ignored(const Collider* c) const {
  if (!c || c->isTrigger()) return true;
  // The body's own colliders would otherwise block every move from the start.
  return self && c->transform().isChildOf(*self);
}

namespace {
Vec3 absv(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
float comp(Vec3 v, int i) {
  return i == 0 ? v.x : i == 1 ? v.y : v.z;
}
Vec3 axisVec(int i) {
  return i == 0 ? Vec3{1, 0, 0} : i == 1 ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
}
// Keeps a flat or zero-scaled shape from having no thickness.
constexpr float kMinDim = 1e-4f;
}  // namespace

void CharacterMotor::gather(Vec3 feet, float reach) const {
  gathered_ = false;
  const Vec3 mid = feet + Vec3::up() * (height * 0.5f);
  // Covers the body, the move, the extra length castSphere adds to its sweeps, and a margin. Too
  // small a radius would let the body pass through a collider, because the sweeps look at nothing
  // beyond this list.
  const float r = height * 0.5f + radius + reach + skin / kMinCos + 0.05f;
  Physics::overlapSphere(mid, r, found_, layerMask);
  shapes_.clear();
  recycled::keepRoom(shapes_, found_.size());
  for (const Collider* c : found_) {
    if (ignored(c)) continue;
    const Transform& t = c->transform();
    // Absolute values, because a mirrored object has a negative scale but its size must stay
    // positive.
    const Vec3 as = absv(t.lossyScale());
    Shape s;
    s.type = c->shapeType();
    s.rot = t.rotation();
    switch (s.type) {
      case ColliderShape::Box: {
        const auto& b = static_cast<const BoxCollider&>(*c);
        s.pos = t.transformPoint(b.center());
        const Vec3 h = scale(b.size(), as) * 0.5f;
        s.half = {std::max(h.x, kMinDim), std::max(h.y, kMinDim), std::max(h.z, kMinDim)};
        // Adding the absolute rotated half axes gives the upright box around a turned one: half
        // sizes of 1 turned 45 degrees about y reach 1.41 along x and z.
        const Vec3 ext = absv(s.rot * Vec3{s.half.x, 0, 0}) + absv(s.rot * Vec3{0, s.half.y, 0}) +
                         absv(s.rot * Vec3{0, 0, s.half.z});
        s.lo = s.pos - ext;
        s.hi = s.pos + ext;
        const int thin = s.half.x <= s.half.y && s.half.x <= s.half.z ? 0
                         : s.half.y <= s.half.z                       ? 1
                                                                      : 2;
        // For a floor this is its vertical axis, for a wall the one across it. sphereCastSkipping
        // uses it to drop boxes a sweep stays clear of.
        s.thinAxis = s.rot * axisVec(thin);
        s.thinHalf = comp(s.half, thin) + kSlabSlack;
        break;
      }
      case ColliderShape::Sphere: {
        const auto& sp = static_cast<const SphereCollider&>(*c);
        s.pos = t.transformPoint(sp.center());
        // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at scale
        // (1, 2, 3) becomes 1.5.
        s.radius = std::max(sp.radius() * std::max({as.x, as.y, as.z}), kMinDim);
        s.lo = s.pos - Vec3{s.radius, s.radius, s.radius};
        s.hi = s.pos + Vec3{s.radius, s.radius, s.radius};
        break;
      }
      case ColliderShape::Capsule: {
        const auto& cc = static_cast<const CapsuleCollider&>(*c);
        const int axis = cc.direction();
        // The radius follows the larger of the two axes across the capsule; for direction 1 (y)
        // those are z and x.
        const float ra = std::max(comp(as, (axis + 1) % 3), comp(as, (axis + 2) % 3));
        s.pos = t.transformPoint(cc.center());
        s.radius = std::max(cc.radius() * ra, kMinDim);
        // Half the distance between the cap centres: height 2 and radius 0.5 give 0.5. A capsule
        // shorter than its caps becomes a sphere.
        const float halfLen = std::max(0.f, cc.height() * comp(as, axis) * 0.5f - s.radius);
        const Vec3 ax = s.rot * axisVec(axis) * halfLen;
        s.a = s.pos - ax;
        s.b = s.pos + ax;
        const Vec3 rr{s.radius, s.radius, s.radius};
        s.lo = Vec3{std::min(s.a.x, s.b.x), std::min(s.a.y, s.b.y), std::min(s.a.z, s.b.z)} - rr;
        s.hi = Vec3{std::max(s.a.x, s.b.x), std::max(s.a.y, s.b.y), std::max(s.a.z, s.b.z)} + rr;
        break;
      }
      case ColliderShape::Mesh:
        // One mesh in reach drops the whole list: gathered_ stays false, so the half-filled
        // shapes_ is not used.
        return;  // the engine's casts know meshes
    }
    // Comparisons with NaN are false, so such a shape would slip through the box test in every
    // sweep.
    if (!s.pos.isFinite()) continue;
    shapes_.push_back(s);
  }
  gathered_ = true;
}

bool CharacterMotor::sphereCastSkipping(Vec3 origin, float r, Vec3 dir, float maxDistance,
                                        RaycastHit& hit) const {
  if (gathered_) {
    bool any = false;
    // Shrinks with each hit, so later shapes count only if they are nearer. Touching at exactly
    // maxDistance is no hit.
    float best = maxDistance;
    geom::Hit h;
    const Vec3 end = origin + dir * maxDistance;
    const Vec3 sweepLo = Vec3{std::min(origin.x, end.x), std::min(origin.y, end.y),
                              std::min(origin.z, end.z)} - Vec3{r, r, r};
    const Vec3 sweepHi = Vec3{std::max(origin.x, end.x), std::max(origin.y, end.y),
                              std::max(origin.z, end.z)} + Vec3{r, r, r};
    for (const Shape& s : shapes_) {
      if (s.lo.x > sweepHi.x || s.hi.x < sweepLo.x || s.lo.y > sweepHi.y || s.hi.y < sweepLo.y ||
          s.lo.z > sweepHi.z || s.hi.z < sweepLo.z)
        continue;
      bool ok = false;
      Vec3 contact;
      switch (s.type) {
        case ColliderShape::Box: {
          // The floor under the upper spheres and a wall beside a sweep along it pass the world
          // box test; many of them stay clear of the box's thinnest slab from end to end.
          const float p0 = dot(origin - s.pos, s.thinAxis);
          // These are the sphere centre's signed distances from the slab's middle plane at both
          // ends of the sweep. If both lie beyond reach on the same side, it cannot touch: with
          // thinHalf 0.51 and r 0.3, a level sweep 1.5 above a floor's centre is skipped.
          const float p1 = p0 + dot(dir, s.thinAxis) * best;
          const float reach = s.thinHalf + r;
          if (std::min(p0, p1) > reach || std::max(p0, p1) < -reach) continue;
          ok = geom::sweepSphereBox(origin, r, dir, best, s.pos, s.rot, s.half, h, contact);
          break;
        }
        case ColliderShape::Sphere:
          // Sweeping a sphere against a round shape equals casting a ray against that shape grown
          // by r.
          ok = geom::raySphere(origin, dir, best, s.pos, s.radius + r, h);
          break;
        case ColliderShape::Capsule:
          ok = geom::rayCapsule(origin, dir, best, s.a, s.b, s.radius + r, h);
          break;
        case ColliderShape::Mesh:
          break;
      }
      if (ok && h.t < best) {
        best = h.t;
        any = true;
        // Only distance, normal and point are filled here; the collider is set by the engine's
        // cast alone, so callers must not read it.
        hit.distance = h.t;
        hit.normal = h.normal;
        hit.point = s.type == ColliderShape::Box ? contact : origin + dir * h.t - h.normal * r;
      }
    }
    return any;
  }
  float travelled = 0;
  // At most five casts. `travelled` adds up the skipped stretches, so the reported distance still
  // counts from the first origin.
  for (int i = 0; i <= kMaxSkips; ++i) {
    if (!Physics::sphereCast(origin, r, dir, hit, maxDistance - travelled, layerMask)) return false;
    if (!ignored(hit.collider.get())) {
      hit.distance += travelled;
      return true;
    }
    // Start again from the touching point: a cast that starts touching a collider skips it.
    const float step = hit.distance + 1e-3f;
    travelled += step;
    origin += dir * step;
    if (travelled >= maxDistance) return false;
  }
  return false;
}

float CharacterMotor::backOff(float distance, Vec3 dir, Vec3 n) const {
  // Turns the gap across the surface into a distance along the path. With skin 0.02, a head-on hit
  // stops 0.02 short, and one at 60 degrees to the normal (cosine 0.5) stops 0.04 short. A body
  // already inside the gap gets 0, not a step back.
  const float c = std::max(std::fabs(dot(dir, n)), kMinCos);
  return std::max(0.f, distance - skin / c);
}

CharacterMotor::CastResult CharacterMotor::castSphere(Vec3 feet, int sphere, Vec3 dir,
                                                      float maxDistance) const {
  return castSphere(feet, sphere, sphereCount(), dir, maxDistance);
}

CharacterMotor::CastResult CharacterMotor::castSphere(Vec3 feet, int sphere, int count, Vec3 dir,
                                                      float maxDistance) const {
  CastResult out;
  // Written this way round so that NaN is turned away too.
  if (!(maxDistance > 0)) return out;
  RaycastHit h;
  const Vec3 origin = feet + Vec3::up() * sphereHeight(sphere, count);
  // Sweeps further by the largest back-off, to find a surface just past the move whose skin gap
  // the move would enter. With skin 0.02 and a move of 1, a head-on hit at 1.01 allows 0.99 and
  // counts; one at 1.05 allows 1.03 and does not.
  if (!sphereCastSkipping(origin, radius, dir, maxDistance + skin / kMinCos, h)) return out;
  const float allowed = backOff(h.distance, dir, h.normal);
  if (allowed >= maxDistance) return out;
  out.hit = true;
  out.distance = allowed;
  out.normal = h.normal;
  out.point = h.point;
  return out;
}

CharacterMotor::CastResult CharacterMotor::castCapsule(Vec3 feet, Vec3 dir,
                                                       float maxDistance) const {
  CastResult best;
  const int n = sphereCount();
  float reach = maxDistance;
  for (int i = 0; i < n; ++i) {
    CastResult c = castSphere(feet, i, n, dir, reach);
    if (c.hit) {
      best = c;
      reach = c.distance;  // later spheres only matter if they stop it sooner
      if (reach <= 0) break;
    }
  }
  return best;
}

Vec3 CharacterMotor::slide(Vec3 feet, Vec3 displacement, int iterations, bool flattenWalls,
                           MoveResult& result) const {
  Vec3 pos = feet;
  Vec3 rem = displacement;
  Vec3 prevNormal{};
  bool hadPlane = false;
  // Each pass spends motion up to one surface; whatever is left after the last pass is dropped.
  for (int i = 0; i < iterations; ++i) {
    const float len = rem.length();
    if (len < 1e-6f) break;
    const Vec3 dir = rem / len;
    const CastResult c = castCapsule(pos, dir, len);
    if (!c.hit) {
      pos += rem;
      rem = {};
      break;
    }
    pos += dir * c.distance;
    Vec3 n = c.normal;
    if (n.y >= minGroundNormalY) {
      result.hitGround = true;
      result.groundNormal = n;
    } else if (n.y <= -0.5f) {
      result.hitCeiling = true;
    } else {
      result.hitWall = true;
    }
    // A steep slope is treated as an upright wall, since sliding along its real normal would lift
    // a walking body up it. A flat ceiling has no sideways part left, so the move ends there. The
    // flags above use the real normal.
    if (flattenWalls && n.y < minGroundNormalY) {
      n = Vec3{n.x, 0, n.z}.normalized();
      if (n.sqrLength() == 0) break;
    }
    Vec3 left = dir * (len - c.distance);
    // Removes the part that runs into the surface: (3, 0, 4) left against a wall with normal (-1,
    // 0, 0) becomes (0, 0, 4).
    left -= n * dot(left, n);
    // In a corner, run along the crease of the two planes instead of back into the first.
    if (hadPlane && dot(left, prevNormal) < 0) {
      const Vec3 crease = cross(prevNormal, n).normalized();
      left = crease * dot(left, crease);
    }
    if (dot(left, displacement) <= 0) break;  // never bounce back the way it came
    prevNormal = n;
    hadPlane = true;
    rem = left;
  }
  return pos;
}

CharacterMotor::MoveResult CharacterMotor::walk(Vec3 feet, Vec3 horizontal) const {
  // The body may rise one step and then search down to one step below its start, hence the extra
  // reach.
  gather(feet, horizontal.length() + 2 * stepHeight);
  const Done done{this};
  MoveResult r;
  const Vec3 up = Vec3::up();
  const Vec3 down = -up;
  float raise = stepHeight;
  // Under a low ceiling the lift is only as high as the head allows. The top sphere is enough, as
  // the others rise below it.
  if (CastResult c = castSphere(feet, sphereCount() - 1, up, stepHeight); c.hit)
    raise = std::min(raise, c.distance);
  const Vec3 across = slide(feet + up * raise, horizontal, 3, true, r);
  // Searching a step below the old height keeps the body on stairs going down. With a step of 0.3
  // and a full lift, it looks 0.6 down, and a 0.2 kerb stops it after 0.1.
  const CastResult d = castSphere(across, 0, down, raise + stepHeight);
  if (!d.hit) {
    // Walked off an edge higher than a step: come down by the raise and fall from there.
    r.feet = across - up * raise;
    r.grounded = false;
    return r;
  }
  const Vec3 landed = across + down * d.distance;
  const bool climbs = landed.y > feet.y + 1e-3f;
  if (d.normal.y >= minGroundNormalY || (!climbs && d.normal.y >= kEdgeGroundY)) {
    r.feet = landed;
    r.grounded = true;
    r.groundNormal = d.normal;
    return r;
  }
  // The step would put us on something too steep: walk at the height we were.
  MoveResult plain;
  // A fresh result, so wall or ground flags from the lifted attempt are not carried over.
  plain.feet = slide(feet, horizontal, 3, true, plain);
  const CastResult g = castSphere(plain.feet, 0, down, stepHeight);
  if (g.hit) {
    plain.feet += down * g.distance;
    plain.grounded = g.normal.y >= kEdgeGroundY;
    plain.groundNormal = g.normal;
  }
  return plain;
}

CharacterMotor::MoveResult CharacterMotor::fly(Vec3 feet, Vec3 displacement) const {
  gather(feet, displacement.length());
  const Done done{this};
  MoveResult r;
  // Normals are kept whole, so slopes and ceilings turn the motion up or down. A landing shows in
  // hitGround; grounded is not set here.
  r.feet = slide(feet, displacement, 4, false, r);
  return r;
}

bool CharacterMotor::probeGround(Vec3 feet, float distance, float& groundDistance,
                                 Vec3& normal) const {
  gather(feet, distance);
  const Done done{this};
  // Only the lowest sphere is cast, and steepness is left for the caller to judge from the normal.
  // The distance excludes the skin gap, so a resting body reads about 0. On a miss both outputs
  // keep their old values.
  const CastResult c = castSphere(feet, 0, -Vec3::up(), distance);
  if (!c.hit) return false;
  groundDistance = c.distance;
  normal = c.normal;
  return true;
}

}  // namespace engine
