#include "platform/render/Primitives.h"

#include <algorithm>
#include <numbers>

namespace engine {
namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;
// Segments around the Y axis and rings from pole to pole (even for a capsule's two halves),
// finest first.
constexpr int kSegmentsAt[kPrimitiveDetailLevels] = {16, 10, 6, 4};
constexpr int kRingsAt[kPrimitiveDetailLevels] = {10, 6, 4, 2};

uint16_t add(MeshData& m, Vec3 p, Vec3 n) {
  m.vertices.push_back({p, n});
  return static_cast<uint16_t>(m.vertices.size() - 1);
}

// Outward facing: cross(b - a, c - a) along the normal.
void tri(MeshData& m, uint16_t a, uint16_t b, uint16_t c) {
  const Vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
  if (dot(cross(pb - pa, pc - pa),
          m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal) < 0)
    std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

void quad(MeshData& m, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  tri(m, a, b, c);
  tri(m, a, c, d);
}

void box(MeshData& m) {
  const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.f, 1.f}) {
      const Vec3 n = axes[axis] * side;
      const Vec3 u = axes[(axis + 1) % 3] * 0.5f, v = axes[(axis + 2) % 3] * 0.5f;
      const Vec3 c = n * 0.5f;
      quad(m, add(m, c - u - v, n), add(m, c + u - v, n), add(m, c + u + v, n),
           add(m, c - u + v, n));
    }
  }
}

// A sphere of `radius` whose two halves sit `stretch` above and below the middle: a sphere
// when 0, a capsule otherwise. Smooth all over, so neighbouring faces share their corners: one
// vertex per pole, rings that close on themselves. A software rasteriser pays per corner.
void roundBody(MeshData& m, float radius, float stretch, int segs, int ringCount) {
  const auto at = [&](Vec3 n, float offset) { return add(m, n * radius + Vec3{0, offset, 0}, n); };
  const uint16_t top = at({0, 1, 0}, stretch);
  // Rings between the poles; the equator is doubled for a capsule so each half keeps its centre.
  std::vector<uint16_t> ringStart;
  for (int r = 1; r < ringCount; ++r) {
    const float polar = kTau / 2 * r / ringCount;
    const int copies = (r * 2 == ringCount && stretch > 0) ? 2 : 1;
    for (int c = 0; c < copies; ++c) {
      const float offset =
          (r * 2 < ringCount || (r * 2 == ringCount && c == 0)) ? stretch : -stretch;
      ringStart.push_back(static_cast<uint16_t>(m.vertices.size()));
      for (int s = 0; s < segs; ++s) {
        const float az = kTau * s / segs;
        at({std::sin(polar) * std::sin(az), std::cos(polar), std::sin(polar) * std::cos(az)},
           offset);
      }
    }
  }
  const uint16_t bottom = at({0, -1, 0}, -stretch);
  const auto v = [&](size_t ring, int s) {
    return static_cast<uint16_t>(ringStart[ring] + (s % segs));
  };
  for (int s = 0; s < segs; ++s) {
    tri(m, top, v(0, s), v(0, s + 1));
    for (size_t r = 0; r + 1 < ringStart.size(); ++r)
      quad(m, v(r, s), v(r + 1, s), v(r + 1, s + 1), v(r, s + 1));
    tri(m, bottom, v(ringStart.size() - 1, s + 1), v(ringStart.size() - 1, s));
  }
}

void cylinder(MeshData& m, int segs) {
  const float r = 0.5f, h = 1.f;
  // The side is smooth (shared corners); each cap has its own, facing up or down.
  const auto side = static_cast<uint16_t>(m.vertices.size());
  for (int s = 0; s < segs; ++s) {
    const float a = kTau * s / segs;
    const Vec3 n{std::sin(a), 0, std::cos(a)};
    add(m, n * r + Vec3{0, -h, 0}, n);
    add(m, n * r + Vec3{0, h, 0}, n);
  }
  const auto low = [&](int s) { return static_cast<uint16_t>(side + 2 * (s % segs)); };
  for (int s = 0; s < segs; ++s) quad(m, low(s), low(s + 1), low(s + 1) + 1, low(s) + 1);
  for (float y : {-1.f, 1.f}) {
    const Vec3 n{0, y, 0};
    const uint16_t centre = add(m, n * h, n);
    const auto rim = static_cast<uint16_t>(m.vertices.size());
    for (int s = 0; s < segs; ++s) {
      const float a = kTau * s / segs;
      add(m, Vec3{std::sin(a) * r, y * h, std::cos(a) * r}, n);
    }
    for (int s = 0; s < segs; ++s)
      tri(m, centre, static_cast<uint16_t>(rim + s), static_cast<uint16_t>(rim + (s + 1) % segs));
  }
}

void plane(MeshData& m) {
  // A 4 x 4 grid rather than two triangles: the fog, worked out at the corners, stays close to
  // right across a big ground.
  const int n = 4;
  const Vec3 up = Vec3::up();
  const int base = static_cast<int>(m.vertices.size());
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) add(m, {-5.f + 10.f * x / n, 0, -5.f + 10.f * z / n}, up);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const auto i = [&](int xx, int zz) {
        return static_cast<uint16_t>(base + zz * (n + 1) + xx);
      };
      quad(m, i(x, z), i(x, z + 1), i(x + 1, z + 1), i(x + 1, z));
    }
}

}  // namespace

MeshData buildPrimitive(PrimitiveType type, int detail) {
  MeshData m;
  detail = std::clamp(detail, 0, kPrimitiveDetailLevels - 1);
  const int segments = kSegmentsAt[detail], rings = kRingsAt[detail];
  switch (type) {
    case PrimitiveType::Box:
      box(m);
      break;
    case PrimitiveType::Sphere:
      // Never fewer than three rings: a far sphere stays round instead of turning into a
      // diamond.
      roundBody(m, 0.5f, 0, segments, std::max(rings, 3));
      break;
    case PrimitiveType::Capsule:
      roundBody(m, 0.5f, 0.5f, segments, rings);
      break;
    case PrimitiveType::Cylinder:
      cylinder(m, segments);
      break;
    case PrimitiveType::Plane:
      plane(m);
      break;
  }
  return m;
}

}  // namespace engine
