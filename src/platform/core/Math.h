#pragma once
// Vectors and rotations. Y is up, Z is forward, X is right; Euler angles in degrees, applied Z,
// then X, then Y. A heading a points along (sin a, 0, cos a).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace engine {

// Bit for bit: a NaN is the same as itself and -0 is not +0, as a value kept for an input
// must be.
template <class T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

constexpr float kDeg2Rad = std::numbers::pi_v<float> / 180.f;
constexpr float kRad2Deg = 180.f / std::numbers::pi_v<float>;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
  constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
  constexpr Vec3& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vec3&) const = default;

  float length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqrLength() const { return x * x + y * y + z * z; }
  Vec3 normalized() const {
    float l = length();
    return l > 1e-6f ? *this / l : Vec3{};
  }
  bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Vec3 moveTowards(Vec3 from, Vec3 to, float maxStep) {
  Vec3 d = to - from;
  float l = d.length();
  if (l <= maxStep || l < 1e-6f) return to;
  return from + d / l * maxStep;
}
inline bool approx(float a, float b, float eps = 1e-4f) { return std::fabs(a - b) <= eps; }
inline bool approx(Vec3 a, Vec3 b, float eps = 1e-4f) {
  return approx(a.x, b.x, eps) && approx(a.y, b.y, eps) && approx(a.z, b.z, eps);
}

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat identity() { return {}; }

  static Quat angleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  // Z first, then X, then Y. A zero angle is left out: the same rotation, without its sines.
  static Quat euler(float xDeg, float yDeg, float zDeg) {
    Quat q = yDeg != 0 ? angleAxis(yDeg, Vec3::up()) : Quat{};
    if (xDeg != 0) q = q * angleAxis(xDeg, Vec3::right());
    if (zDeg != 0) q = q * angleAxis(zDeg, Vec3::forward());
    return q;
  }
  static Quat euler(Vec3 e) { return euler(e.x, e.y, e.z); }
  // Rotation whose forward is `forward` and whose up is as close to `up` as it can be.
  static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
  static Quat fromToRotation(Vec3 from, Vec3 to);
  static Quat slerp(Quat a, Quat b, float t);
  static Quat rotateTowards(Quat from, Quat to, float maxDegrees);
  static float angle(Quat a, Quat b);

  constexpr Quat operator*(Quat q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  constexpr Vec3 operator*(Vec3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vec3 q{x, y, z};
    Vec3 t = cross(q, v) * 2.f;
    return v + t * w + cross(q, t);
  }
  constexpr Quat inverse() const { return {-x, -y, -z, w}; }
  Quat normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    return l > 1e-9f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
  }
  constexpr bool operator==(const Quat&) const = default;
  // Euler angles in degrees, each in [0, 360), consistent with euler().
  Vec3 eulerAngles() const;
};

inline bool approx(Quat a, Quat b, float eps = 1e-4f) {
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return d >= 1.f - eps;
}

// Column-major 4x4 matrix, enough for the renderer and world transforms.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 trs(Vec3 t, Quat r, Vec3 s);
  static Mat4 perspective(float fovYDeg, float aspect, float nearZ, float farZ);
  Mat4 operator*(const Mat4& o) const;
  Vec3 transformPoint(Vec3 p) const;
  Mat4 inverseAffine() const;
};

inline float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
inline float lerpf(float a, float b, float t) { return a + (b - a) * t; }
inline float repeatDeg(float a) {
  // Within a turn the remainder is `a` itself, bit for bit: the call is left out.
  float r = std::fabs(a) < 360.f ? a : std::fmod(a, 360.f);
  return r < 0 ? r + 360.f : r;
}
// Shortest signed difference b - a in degrees, in (-180, 180].
inline float deltaAngle(float a, float b) {
  float d = repeatDeg(b - a);
  return d > 180.f ? d - 360.f : d;
}

}  // namespace engine
