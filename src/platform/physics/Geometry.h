#pragma once
// Exact ray, sphere-sweep and closest-point tests for the query shapes. Directions are unit
// length. A ray or sweep that starts inside (or touching) the shape reports nothing.
#include "platform/core/Math.h"

namespace engine::geom {

// q * v bit for bit, but cheap when q does not turn at all (no axis part, w = 1), as many
// boxes in a level do not.
Vec3 turn(Quat q, Vec3 v);

struct Hit {
  float t = 0;  // distance travelled along the direction
  Vec3 normal{};
};

bool raySphere(Vec3 o, Vec3 d, float maxT, Vec3 c, float r, Hit& h);
// Capsule around the segment a-b.
bool rayCapsule(Vec3 o, Vec3 d, float maxT, Vec3 a, Vec3 b, float r, Hit& h);
bool rayBox(Vec3 o, Vec3 d, float maxT, Vec3 c, Quat rot, Vec3 half, Hit& h);
// Two-sided; the normal faces the ray.
bool rayTriangle(Vec3 o, Vec3 d, float maxT, Vec3 a, Vec3 b, Vec3 c, Hit& h);

// A sphere of radius r > 0 swept from o. `contact` is the touching point on the shape.
bool sweepSphereBox(Vec3 o, float r, Vec3 d, float maxT, Vec3 c, Quat rot, Vec3 half, Hit& h,
                    Vec3& contact);
bool sweepSphereTriangle(Vec3 o, float r, Vec3 d, float maxT, Vec3 a, Vec3 b, Vec3 c, Hit& h);

Vec3 closestOnSegment(Vec3 p, Vec3 a, Vec3 b);
float sqDistSegmentSegment(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2);
Vec3 closestOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c);
Vec3 closestOnBox(Vec3 p, Vec3 c, Quat rot, Vec3 half);

// Overlap tests; touching counts.
bool boxesOverlap(Vec3 ca, Quat ra, Vec3 ha, Vec3 cb, Quat rb, Vec3 hb);
// A capsule (segment a-b, radius r) against a box.
bool capsuleBoxOverlap(Vec3 a, Vec3 b, float r, Vec3 c, Quat rot, Vec3 half);

}  // namespace engine::geom
