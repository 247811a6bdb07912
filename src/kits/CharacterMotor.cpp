#include "kits/CharacterMotor.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

namespace engine {

namespace {
constexpr int kMaxSkips = 4;          // triggers or own colliders passed through per cast
constexpr float kMinCos = 0.2f;       // grazing contacts back off at most skin / kMinCos
constexpr float kEdgeGroundY = 0.3f;  // a kerb edge we are coming down onto still holds us
}  // namespace

int CharacterMotor::sphereCount() const {
  const float span = std::max(0.f, height - 2 * radius);
  // Spheres 0.6 radii apart dip in by under 2% of the radius between them.
  const float spacing = std::max(radius * 0.6f, 1e-3f);
  return 1 + static_cast<int>(std::ceil(span / spacing - 1e-4f));
}

float CharacterMotor::sphereHeight(int sphere) const {
  const int n = sphereCount();
  const float span = std::max(0.f, height - 2 * radius);
  return radius + (n > 1 ? span * static_cast<float>(sphere) / static_cast<float>(n - 1) : 0.f);
}

bool CharacterMotor::ignored(const RaycastHit& hit) const {
  const Collider* c = hit.collider.get();
  if (!c || c->isTrigger()) return true;
  return self && c->transform().isChildOf(*self);
}

bool CharacterMotor::sphereCastSkipping(Vec3 origin, float r, Vec3 dir, float maxDistance,
                                        RaycastHit& hit) const {
  float travelled = 0;
  for (int i = 0; i <= kMaxSkips; ++i) {
    if (!Physics::sphereCast(origin, r, dir, hit, maxDistance - travelled, layerMask)) return false;
    if (!ignored(hit)) {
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
  const float c = std::max(std::fabs(dot(dir, n)), kMinCos);
  return std::max(0.f, distance - skin / c);
}

CharacterMotor::CastResult CharacterMotor::castSphere(Vec3 feet, int sphere, Vec3 dir,
                                                      float maxDistance) const {
  CastResult out;
  if (!(maxDistance > 0)) return out;
  RaycastHit h;
  const Vec3 origin = feet + Vec3::up() * sphereHeight(sphere);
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
    CastResult c = castSphere(feet, i, dir, reach);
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
    if (flattenWalls && n.y < minGroundNormalY) {
      n = Vec3{n.x, 0, n.z}.normalized();
      if (n.sqrLength() == 0) break;
    }
    Vec3 left = dir * (len - c.distance);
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
  MoveResult r;
  const Vec3 up = Vec3::up();
  const Vec3 down = -up;
  float raise = stepHeight;
  if (CastResult c = castSphere(feet, sphereCount() - 1, up, stepHeight); c.hit)
    raise = std::min(raise, c.distance);
  const Vec3 across = slide(feet + up * raise, horizontal, 3, true, r);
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
  MoveResult r;
  r.feet = slide(feet, displacement, 4, false, r);
  return r;
}

bool CharacterMotor::probeGround(Vec3 feet, float distance, float& groundDistance,
                                 Vec3& normal) const {
  const CastResult c = castSphere(feet, 0, -Vec3::up(), distance);
  if (!c.hit) return false;
  groundDistance = c.distance;
  normal = c.normal;
  return true;
}

}  // namespace engine
