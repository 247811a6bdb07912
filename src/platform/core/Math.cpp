/*
 * Builds, blends and converts rotations held as quaternions, and composes, applies and inverts
 * column-major matrices. Quaternion inputs are taken to be unit length, and the steps that would
 * divide by a vanishing length, sine or angle branch away first. rotateTowards gets its fraction
 * from angle and hands it to slerp, while trs expands a quaternion into the kind of matrix that
 * transformPoint and inverseAffine expect. Nothing here keeps state between calls.
 */
#include "platform/core/Math.h"

namespace engine {

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  // A direction too short to normalize gives the identity rotation.
  if (f.sqrLength() < 1e-12f) return {};
  Vec3 r = cross(up, f);
  if (r.sqrLength() < 1e-12f) {
    // Looking straight along up: any right vector will do.
    r = cross(std::fabs(f.x) < 0.9f ? Vec3::right() : Vec3::forward(), f);
    // The second cross product swings right back towards the chosen axis: for f = (0, 1, 0) the
    // first gives (0, 0, 1) and this one (1, 0, 0).
    r = cross(f, r);
  }
  r = r.normalized();
  Vec3 u = cross(f, r);
  // Rotation matrix with columns r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // Each case solves first for a component that is large, since s is four times it and divides the
  // others. A half turn about Y has trace -1 and m11 = 1, so the m11 case gives s = 4 and y = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.f) * 2.f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.normalized(), b = to.normalized();
  float d = dot(a, b);
  if (d > 0.999999f) return {};
  // Opposite directions have no usable cross product, and 1 + d below would vanish. Any
  // perpendicular axis serves, taken from X, or from Y when a lies along X.
  if (d < -0.999999f) {
    Vec3 axis = cross(Vec3::right(), a);
    if (axis.sqrLength() < 1e-6f) axis = cross(Vec3::up(), a);
    return angleAxis(180.f, axis);
  }
  Vec3 c = cross(a, b);
  return Quat{c.x, c.y, c.z, 1.f + d}.normalized();
}

Quat Quat::slerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // A quaternion and its negation are the same rotation; flipping one takes the shorter arc.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Nearly equal rotations would divide by a sine close to zero, so blend linearly and
  // renormalize.
  if (d > 0.9995f) {
    return Quat{lerpf(a.x, b.x, t), lerpf(a.y, b.y, t), lerpf(a.z, b.z, t), lerpf(a.w, b.w, t)}
        .normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Quat::angle(Quat a, Quat b) {
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  // The dot product is the cosine of half the angle; rounding can push it past 1, where acos gives
  // NaN.
  return d >= 1.f ? 0.f : 2.f * std::acos(d) * kRad2Deg;
}

Quat Quat::rotateTowards(Quat from, Quat to, float maxDegrees) {
  float a = angle(from, to);
  if (a <= 1e-4f) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3; a negative limit is clamped in slerp and
  // stays at `from`.
  return slerp(from, to, std::min(1.f, maxDegrees / a));
}

Vec3 Quat::eulerAngles() const {
  // A turn about the vertical alone, the common case by far (headings): one angle to find.
  if (x == 0 && z == 0) return {0, repeatDeg(2 * std::atan2(y, w) * kRad2Deg), 0};
  // Inverse of Y * X * Z: the rotation matrix element m12 = -sin(x).
  float sinX = -2.f * (y * z - w * x);
  float ex, ey, ez;
  // Within about 0.8 degrees of straight up or down, Y and Z turn about nearly the same axis, so
  // the whole turn goes to Y and Z is zero.
  if (std::fabs(sinX) >= 0.9999f) {
    ex = std::copysign(90.f, sinX);
    ey = std::atan2(-2.f * (x * z - w * y), 1.f - 2.f * (y * y + z * z)) * kRad2Deg;
    ez = 0;
  } else {
    ex = std::asin(sinX) * kRad2Deg;
    ey = std::atan2(2.f * (x * z + w * y), 1.f - 2.f * (x * x + y * y)) * kRad2Deg;
    ez = std::atan2(2.f * (x * y + w * z), 1.f - 2.f * (x * x + z * z)) * kRad2Deg;
  }
  return {repeatDeg(ex), repeatDeg(ey), repeatDeg(ez)};
}

// Scales first, then rotates, then translates: each rotation column is multiplied by its own
// axis's scale.
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
  Mat4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m[0] = (1 - 2 * (yy + zz)) * s.x;
  r.m[1] = (2 * (xy + wz)) * s.x;
  r.m[2] = (2 * (xz - wy)) * s.x;
  r.m[3] = 0;
  r.m[4] = (2 * (xy - wz)) * s.y;
  r.m[5] = (1 - 2 * (xx + zz)) * s.y;
  r.m[6] = (2 * (yz + wx)) * s.y;
  r.m[7] = 0;
  r.m[8] = (2 * (xz + wy)) * s.z;
  r.m[9] = (2 * (yz - wx)) * s.z;
  r.m[10] = (1 - 2 * (xx + yy)) * s.z;
  r.m[11] = 0;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  r.m[15] = 1;
  return r;
}

Mat4 Mat4::perspective(float fovYDeg, float aspect, float n, float f) {
  // Left-handed view space (+Z forward) into OpenGL clip space.
  Mat4 r;
  float t = 1.f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
  // A new Mat4 is the identity, so its diagonal must be cleared; m[15] has to stay 0.
  for (float& v : r.m) v = 0;
  r.m[0] = t / aspect;
  r.m[5] = t;
  r.m[10] = (f + n) / (f - n);
  // Copies view z into clip w. With m[10] and m[14], z = n gives -n / n = -1 and z = f gives f / f
  // = 1.
  r.m[11] = 1;
  r.m[14] = -2 * f * n / (f - n);
  return r;
}

// The product applies `o` first, then this matrix.
Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int rr = 0; rr < 4; ++rr) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k * 4 + rr] * o.m[c * 4 + k];
      r.m[c * 4 + rr] = s;
    }
  return r;
}

// Ignores the bottom row and does not divide by w, so it suits affine matrices, not perspective
// ones.
Vec3 Mat4::transformPoint(Vec3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Mat4 Mat4::inverseAffine() const {
  // General 3x3 inverse (handles scale), then the translation.
  const float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6],
              i = m[10];
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float det = a * A + b * B + c * C;
  Mat4 r;
  // A collapsed scale has no inverse and yields the identity: a uniform scale of 0.00005 has a
  // determinant near 1.25e-13.
  if (std::fabs(det) < 1e-12f) return r;
  float inv = 1.f / det;
  r.m[0] = A * inv;
  r.m[1] = B * inv;
  r.m[2] = C * inv;
  r.m[4] = -(b * i - c * h) * inv;
  r.m[5] = (a * i - c * g) * inv;
  r.m[6] = -(a * h - b * g) * inv;
  r.m[8] = (b * f - c * e) * inv;
  r.m[9] = -(a * f - c * d) * inv;
  r.m[10] = (a * e - b * d) * inv;
  Vec3 t{m[12], m[13], m[14]};
  // The inverse translation is the old one negated and passed through the inverted 3x3, which must
  // be filled in by now.
  r.m[12] = -(r.m[0] * t.x + r.m[4] * t.y + r.m[8] * t.z);
  r.m[13] = -(r.m[1] * t.x + r.m[5] * t.y + r.m[9] * t.z);
  r.m[14] = -(r.m[2] * t.x + r.m[6] * t.y + r.m[10] * t.z);
  return r;
}

}  // namespace engine
