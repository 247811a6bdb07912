/*
 * Casts rays and swept spheres at simple shapes, and finds closest points and overlaps, keeping no
 * state between calls. Box tests move the input into the box's own frame, where the faces lie
 * along the axes, and turn the normal back. A sphere sweep is a ray cast at the shape grown by the
 * sphere's radius, so the sweeps use rayCapsule for rounded edges, and rayCapsule uses raySphere
 * for its caps. The ray and sweep tests write their results only when they return true.
 */
#include "platform/physics/Geometry.h"

#include <bit>
#include <cmath>
#include <limits>

namespace engine::geom {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

float get(Vec3 v, int i) {
  return i == 0 ? v.x : i == 1 ? v.y : v.z;
}
void set(Vec3& v, int i, float f) {
  (i == 0 ? v.x : i == 1 ? v.y : v.z) = f;
}
Vec3 axisVec(int i, float s) {
  Vec3 v{};
  set(v, i, s);
  return v;
}
// The half sizes must not be negative, as std::clamp needs its low bound no higher than its high
// one.
Vec3 clampBox(Vec3 p, Vec3 half) {
  return {std::clamp(p.x, -half.x, half.x), std::clamp(p.y, -half.y, half.y),
          std::clamp(p.z, -half.z, half.z)};
}

// Slab test against an origin-centred box. tNear is clamped to 0 when the origin is inside.
bool slab(Vec3 o, Vec3 d, Vec3 half, float& tNear, int& axis, float& sign) {
  tNear = -kInf;
  float tFar = kInf;
  axis = -1;
  sign = 1;
  for (int i = 0; i < 3; ++i) {
    const float oi = get(o, i), di = get(d, i), hi = get(half, i);
    // A ray parallel to this pair of faces never crosses them: it misses if it starts outside
    // them, and otherwise they set no limit. This also avoids dividing by zero.
    if (std::fabs(di) < 1e-12f) {
      if (oi < -hi || oi > hi) return false;
      continue;
    }
    const float inv = 1.f / di;
    float t1 = (-hi - oi) * inv, t2 = (hi - oi) * inv;
    if (t1 > t2) std::swap(t1, t2);
    // The ray is inside the box once it has passed the last of the near planes, and that plane's
    // axis gives the face. From x = -3 along +x against a half size of 1, t1 is 2 and t2 is 4, so
    // it enters at 2 through the -x face.
    if (t1 > tNear) {
      tNear = t1;
      axis = i;
      sign = di > 0 ? -1.f : 1.f;
    }
    tFar = std::min(tFar, t2);
    if (tNear > tFar) return false;
  }
  // The whole box lies behind the origin.
  if (tFar < 0) return false;
  if (tNear < 0) tNear = 0;
  return true;
}

// A quaternion with no axis part and w = 1 turns a finite vector into itself, save that -0
// comes out +0, which is what adding +0 does; that is much cheaper than the product.
bool unturned(Quat q) {
  return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1;
}
[[gnu::always_inline]] inline Vec3 turn(Quat q, bool flat, Vec3 v) {
  // The sum is finite only if no component is infinite or NaN. Those must take the real product,
  // which can spread NaN to the other components. A sum that overflows merely takes the slower
  // path.
  return flat && std::isfinite(v.x + v.y + v.z) ? v + Vec3{} : q * v;
}

bool inTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c, Vec3 n) {
  return dot(cross(b - a, p - a), n) >= 0 && dot(cross(c - b, p - b), n) >= 0 &&
         dot(cross(a - c, p - c), n) >= 0;
}

}  // namespace

Vec3 turn(Quat q, Vec3 v) {
  return turn(q, unturned(q), v);
}

bool raySphere(Vec3 o, Vec3 d, float maxT, Vec3 c, float r, Hit& h) {
  const Vec3 m = o - c;
  const float cc = dot(m, m) - r * r;
  if (cc <= 0) return false;
  const float b = dot(m, d);
  // Outside the sphere and moving away from its centre, so it can't be hit.
  if (b > 0) return false;
  const float disc = b * b - cc;
  if (disc < 0) return false;
  // The smaller root is the entry point; d has unit length, so the squared term needs no factor.
  // At 5 units from the centre, heading straight for it with r = 2: cc = 21, b = -5, disc = 4 and
  // t = 3.
  const float t = std::max(0.f, -b - std::sqrt(disc));
  if (t > maxT) return false;
  h.t = t;
  const Vec3 n = m + d * t;
  // A sphere of radius 0 has no outward direction at its surface, so the normal faces back along
  // the ray.
  h.normal = r > 0 ? n / r : -d;
  return true;
}

bool rayCapsule(Vec3 o, Vec3 d, float maxT, Vec3 a, Vec3 b, float r, Hit& h) {
  if ((o - closestOnSegment(o, a, b)).sqrLength() <= r * r) return false;
  float best = kInf;
  Vec3 bestN{};
  const Vec3 ba = b - a;
  const float len = ba.length();
  if (len > 1e-6f) {
    // Side of the infinite cylinder, kept when it lands between the caps.
    const Vec3 u = ba / len;
    const Vec3 oa = o - a;
    // Taking out the parts along the axis leaves a ray against a circle, seen down the axis. d
    // loses length here, so the quadratic keeps its factor A.
    const Vec3 dp = d - u * dot(d, u);
    const Vec3 op = oa - u * dot(oa, u);
    const float A = dot(dp, dp), B = dot(op, dp), C = dot(op, op) - r * r;
    // A ray parallel to the axis can't enter through the side, only through a cap.
    if (A > 1e-12f) {
      const float disc = B * B - A * C;
      if (disc >= 0) {
        const float t = (-B - std::sqrt(disc)) / A;
        const float y = dot(oa + d * t, u);
        if (t >= 0 && y >= 0 && y <= len) {
          best = t;
          bestN = (op + dp * t) / r;
        }
      }
    }
  }
  Hit cap;
  // The caps are tested as whole spheres. The half of each that lies within the cylinder can't
  // give a false nearest hit, because the ray enters the side before it. A segment of almost no
  // length is handled by these two tests alone.
  if (raySphere(o, d, std::min(best, maxT), a, r, cap) && cap.t < best) {
    best = cap.t;
    bestN = cap.normal;
  }
  if (raySphere(o, d, std::min(best, maxT), b, r, cap) && cap.t < best) {
    best = cap.t;
    bestN = cap.normal;
  }
  if (best > maxT) return false;
  h.t = best;
  h.normal = bestN.normalized();
  return true;
}

bool rayBox(Vec3 o, Vec3 d, float maxT, Vec3 c, Quat rot, Vec3 half, Hit& h) {
  const Quat inv = rot.inverse();
  // Turning and shifting keep lengths, so t found in the box's frame also holds in world space.
  const Vec3 lo = inv * (o - c), ld = inv * d;
  if (std::fabs(lo.x) <= half.x && std::fabs(lo.y) <= half.y && std::fabs(lo.z) <= half.z)
    return false;
  float t;
  int axis;
  float sign;
  // axis stays -1 when no face gave an entry, as with a NaN direction; there is no normal to
  // report then.
  if (!slab(lo, ld, half, t, axis, sign) || axis < 0 || t > maxT) return false;
  h.t = t;
  h.normal = rot * axisVec(axis, sign);
  return true;
}

bool rayTriangle(Vec3 o, Vec3 d, float maxT, Vec3 a, Vec3 b, Vec3 c, Hit& h) {
  const Vec3 e1 = b - a, e2 = c - a;
  // The Möller-Trumbore test: it solves o + d * t = a + e1 * u + e2 * v without working out the
  // triangle's plane first. A hit needs u >= 0, v >= 0 and u + v <= 1.
  const Vec3 p = cross(d, e2);
  const float det = dot(e1, p);
  // Zero means the ray runs parallel to the plane or the triangle has no area. There is no
  // tolerance, so very small triangles can still be hit, and either sign passes, which makes the
  // test two-sided.
  if (det == 0 || !std::isfinite(det)) return false;
  const float inv = 1.f / det;
  const Vec3 s = o - a;
  const float u = dot(s, p) * inv;
  if (u < 0 || u > 1) return false;
  const Vec3 q = cross(s, e1);
  const float v = dot(d, q) * inv;
  if (v < 0 || u + v > 1) return false;
  const float t = dot(e2, q) * inv;
  if (t < 0 || t > maxT) return false;
  Vec3 n = cross(e1, e2).normalized();
  if (dot(n, d) > 0) n = -n;
  h.t = t;
  h.normal = n;
  return true;
}

bool sweepSphereBox(Vec3 o, float r, Vec3 d, float maxT, Vec3 c, Quat rot, Vec3 half, Hit& h,
                    Vec3& contact) {
  const bool flat = unturned(rot);  // the inverse of such a rotation is one too
  const Quat inv = rot.inverse();
  const Vec3 lo = turn(inv, flat, o - c), ld = turn(inv, flat, d);
  if ((lo - clampBox(lo, half)).sqrLength() <= r * r) return false;
  // Against the box grown by r; where that entry lies beyond two or three faces, the rounded
  // edges and corners decide.
  const Vec3 grown = half + Vec3{r, r, r};
  float t;
  int axis;
  float sign;
  // The grown box encloses the rounded shape, so missing it, or reaching it beyond maxT, rules out
  // a hit.
  if (!slab(lo, ld, grown, t, axis, sign) || t > maxT) return false;
  const Vec3 p = lo + ld * t;
  int below = 0, above = 0;
  // Bit i is set when p lies beyond a face on axis i: one bit means a face region, two an edge,
  // three a corner.
  for (int i = 0; i < 3; ++i) {
    if (get(p, i) < -get(half, i)) below |= 1 << i;
    if (get(p, i) > get(half, i)) above |= 1 << i;
  }
  const int mask = below | above;
  Vec3 n;
  // Clearing the lowest set bit leaves zero for no bit or one. A mask of 4 gives 4 & 3 = 0, a
  // face; 5 gives 5 & 4 = 4, an edge.
  if ((mask & (mask - 1)) == 0) {  // beyond one face at most
    if (mask) {
      // The face that p lies beyond gives the normal. The axis from slab() is kept only when p is
      // beyond none.
      axis = std::countr_zero(static_cast<unsigned>(mask));
      sign = (above & mask) ? 1.f : -1.f;
    }
    if (axis < 0) return false;
    n = axisVec(axis, sign);
  } else {
    Vec3 corner;
    // Picks the box corner nearest that region, with 0 on an axis where p lies between the faces.
    for (int i = 0; i < 3; ++i)
      set(corner, i, (above >> i & 1) ? get(half, i) : (below >> i & 1) ? -get(half, i) : 0.f);
    float best = kInf;
    Hit e;
    // At a corner, the three edges that meet there are tried, each running from it to the opposite
    // face. Beyond two faces only one edge is tried: with mask 3 (x and y), k = 2 gives the edge
    // from -half.z to half.z.
    for (int k = 0; k < 3; ++k) {
      Vec3 a = corner, b = corner;
      if (mask >> k & 1) {
        if (mask != 7) continue;  // on an edge only the edge along the free axis counts
        set(b, k, -get(corner, k));
      } else {
        set(a, k, -get(half, k));
        set(b, k, get(half, k));
      }
      if (rayCapsule(lo, ld, std::min(best, maxT), a, b, r, e) && e.t < best) {
        best = e.t;
        n = e.normal;
      }
    }
    // The path cut through a square corner of the grown box but passed outside the rounded one.
    if (best == kInf) return false;
    t = best;
  }
  h.t = t;
  h.normal = turn(rot, flat, n);
  // The sphere's centre at impact, clamped to the box, is the box point nearest to it, which is
  // where they touch.
  contact = c + turn(rot, flat, clampBox(lo + ld * t, half));
  return true;
}

bool sweepSphereTriangle(Vec3 o, float r, Vec3 d, float maxT, Vec3 a, Vec3 b, Vec3 c, Hit& h) {
  float best = kInf;
  Vec3 bestN{};
  Vec3 n = cross(b - a, c - a);
  const float nl = n.length();
  // A triangle without area has no usable normal and is tested by its edges alone.
  if (nl > 1e-20f) {
    n = n / nl;
    float dist = dot(o - a, n);
    if (dist < 0) {
      n = -n;
      dist = -dist;
    }
    const float dn = dot(d, n);
    if (dn < 0 && dist > r) {
      // The sphere touches the plane when its centre is still r away. With dist = 3, r = 1 and dn
      // = -0.5, that is after (3 - 1) / 0.5 = 4 units.
      const float t = (dist - r) / -dn;
      if (t <= maxT && inTriangle(o + d * t - n * r, a, b, c, n)) {
        best = t;
        bestN = n;
      }
    }
  }
  // Without a face hit, each edge is tried as a capsule of radius r, whose round ends also cover
  // the corners.
  if (best == kInf) {
    Hit e;
    const Vec3 v[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
      if (rayCapsule(o, d, std::min(best, maxT), v[i], v[(i + 1) % 3], r, e) && e.t < best) {
        best = e.t;
        bestN = e.normal;
      }
    }
  }
  if (best > maxT) return false;
  h.t = best;
  h.normal = bestN;
  return true;
}

Vec3 closestOnSegment(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 ab = b - a;
  const float l2 = dot(ab, ab);
  // Both ends coincide, and dividing by l2 would give NaN.
  if (l2 <= 0) return a;
  return a + ab * std::clamp(dot(p - a, ab) / l2, 0.f, 1.f);
}

float sqDistSegmentSegment(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
  const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
  float s, t;
  if (a <= 1e-12f && e <= 1e-12f) return dot(r, r);
  if (a <= 1e-12f) {
    s = 0;
    t = std::clamp(f / e, 0.f, 1.f);
  } else {
    const float c = dot(d1, r);
    if (e <= 1e-12f) {
      t = 0;
      s = std::clamp(-c / a, 0.f, 1.f);
    } else {
      const float b = dot(d1, d2);
      const float denom = a * e - b * b;
      // Parallel segments have no single nearest pair, so s starts at 0 and the steps below settle
      // the rest. In exact arithmetic denom is never negative, but rounding can make it so.
      s = denom > 0 ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
      // t is the best point on the second segment's line for this s. If it falls outside the
      // segment it is clamped, and s must then be worked out again for that end.
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.f, 1.f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.f, 1.f);
      }
    }
  }
  return (p1 + d1 * s - (p2 + d2 * t)).sqrLength();
}

bool boxesOverlap(Vec3 ca, Quat ra, Vec3 ha, Vec3 cb, Quat rb, Vec3 hb) {
  // Separating axes: three faces of each box and the nine edge cross products.
  // A trigger volume is mostly an unturned box.
  const bool fa = unturned(ra), fb = unturned(rb);
  const Vec3 A[3] = {turn(ra, fa, {1, 0, 0}), turn(ra, fa, {0, 1, 0}), turn(ra, fa, {0, 0, 1})};
  const Vec3 B[3] = {turn(rb, fb, {1, 0, 0}), turn(rb, fb, {0, 1, 0}), turn(rb, fb, {0, 0, 1})};
  const float a[3] = {ha.x, ha.y, ha.z}, b[3] = {hb.x, hb.y, hb.z};
  float R[3][3], AbsR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = dot(A[i], B[j]);
      // For two nearly parallel edges the cross product is close to zero, and both sides of its
      // test are too. The small extra keeps rounding from reporting a gap there.
      AbsR[i][j] = std::fabs(R[i][j]) + 1e-6f;
    }
  const Vec3 d = cb - ca;
  const float t[3] = {dot(d, A[0]), dot(d, A[1]), dot(d, A[2])};
  for (int i = 0; i < 3; ++i) {
    const float rb_ = b[0] * AbsR[i][0] + b[1] * AbsR[i][1] + b[2] * AbsR[i][2];
    // The boxes are apart if their centres are further apart along this axis than both half
    // extents together. Two unturned boxes of half size 1, 2.5 apart on x, are separate as 2.5 > 1
    // + 1.
    if (std::fabs(t[i]) > a[i] + rb_) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra_ = a[0] * AbsR[0][j] + a[1] * AbsR[1][j] + a[2] * AbsR[2][j];
    if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra_ + b[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // The axis is A[i] x B[j], left unnormalised, since its length scales both sides of the
      // comparison alike.
      const float ra_ = a[i1] * AbsR[i2][j] + a[i2] * AbsR[i1][j];
      const float rb_ = b[j1] * AbsR[i][j2] + b[j2] * AbsR[i][j1];
      if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra_ + rb_) return false;
    }
  }
  return true;
}

bool capsuleBoxOverlap(Vec3 a, Vec3 b, float r, Vec3 c, Quat rot, Vec3 half) {
  const Quat inv = rot.inverse();
  const Vec3 la = inv * (a - c), lb = inv * (b - c);
  const float r2 = r * r;
  auto dist2 = [&](float t) {
    const Vec3 p = la + (lb - la) * t;
    return (p - clampBox(p, half)).sqrLength();
  };
  // The distance to a box is convex along the segment: a golden-section search finds its least.
  float lo = 0, hi = 1;
  constexpr float kPhi = 0.618034f;
  float x1 = hi - kPhi * (hi - lo), x2 = lo + kPhi * (hi - lo);
  float f1 = dist2(x1), f2 = dist2(x2);
  // One sample within r already proves an overlap, so the search stops there. Otherwise each round
  // keeps about 0.618 of the interval and reuses one of the two samples; 40 rounds bring it down
  // to about 4e-9.
  for (int i = 0; i < 40 && f1 > r2 && f2 > r2; ++i) {
    if (f1 < f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - kPhi * (hi - lo);
      f1 = dist2(x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + kPhi * (hi - lo);
      f2 = dist2(x2);
    }
  }
  // The search samples only inside the interval, so the two ends are checked separately.
  return std::min({f1, f2, dist2(0), dist2(1)}) <= r2;
}

// Works out which part of the triangle p is nearest to: the corner tests and edge tests return
// early, and what is left projects onto the face. Each edge test relies on the corner tests before
// it.
Vec3 closestOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
  const Vec3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = dot(ab, ap), d2 = dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const Vec3 bp = p - b;
  const float d3 = dot(ab, bp), d4 = dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  // p is nearest to edge a-b, and the ratio is how far along it. With a = (0,0,0), b = (4,0,0), c
  // = (0,4,0) and p = (1,-1,0), d1 = 4 and d3 = -12, giving 4 / 16 = 0.25 and the point (1,0,0).
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const Vec3 cp = p - c;
  const float d5 = dot(ab, cp), d6 = dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float denom = va + vb + vc;
  // Reached only with a zero sum of weights, where dividing would give no usable point.
  if (denom == 0) return a;
  const float v = vb / denom, w = vc / denom;
  return a + ab * v + ac * w;
}

// A point inside the box is its own closest point, since clamping leaves it as it is.
Vec3 closestOnBox(Vec3 p, Vec3 c, Quat rot, Vec3 half) {
  return c + rot * clampBox(rot.inverse() * (p - c), half);
}

}  // namespace engine::geom
