#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"

using namespace engine;

namespace {

struct ShapeCase {
  PrimitiveType type;
  Vec3 halfExtent;  // the documented size at scale 1
  bool closed;
};

constexpr ShapeCase kShapes[] = {
    {PrimitiveType::Box, {0.5f, 0.5f, 0.5f}, true},
    {PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}, true},
    {PrimitiveType::Capsule, {0.5f, 1, 0.5f}, true},
    {PrimitiveType::Cylinder, {0.5f, 1, 0.5f}, true},
    {PrimitiveType::Plane, {5, 0, 5}, false},
};

using Key = std::tuple<long, long, long>;
Key key(Vec3 p) {
  return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

// The point a shape's surface bulges away from: its centre, or its axis for the long ones.
Vec3 inner(PrimitiveType t, Vec3 p) {
  if (t == PrimitiveType::Capsule) return {0, std::clamp(p.y, -0.5f, 0.5f), 0};
  return {};
}

TEST(PrimitivesTest, EveryShapeAtEveryDetailHasItsSizeAndFacesOutwards) {
  for (const ShapeCase& c : kShapes) {
    size_t previousTriangles = SIZE_MAX;
    for (int level = 0; level < kPrimitiveDetailLevels; ++level) {
      SCOPED_TRACE("shape " + std::to_string(static_cast<int>(c.type)) + " level " +
                   std::to_string(level));
      const MeshData m = buildPrimitive(c.type, level);
      ASSERT_FALSE(m.indices.empty());
      ASSERT_EQ(m.indices.size() % 3, 0u);
      Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
      for (const MeshVertex& v : m.vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
              std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
              std::max(hi.z, v.position.z)};
        EXPECT_NEAR(v.normal.length(), 1, 1e-4f);
        EXPECT_LE(v.position.length(), MeshRenderer::boundingRadius(c.type) + 1e-4f);
      }
      // Heights are exact; round shapes are as wide as stated, less at most the sag of their
      // coarsest slice (a quarter turn).
      for (const Vec3& corner : {hi, -lo}) {
        EXPECT_NEAR(corner.y, c.halfExtent.y, 1e-4f);
        for (float w : {corner.x, corner.z}) {
          EXPECT_LE(w, c.halfExtent.x + 1e-4f);
          EXPECT_GE(w, c.halfExtent.x * std::cos(std::numbers::pi_v<float> / 4) - 1e-4f);
        }
      }
      // Each directed edge of a closed surface is met once the other way round: no holes and
      // no triangle turned over. And every face looks away from the inside.
      std::map<std::pair<Key, Key>, int> edges;
      for (size_t i = 0; i < m.indices.size(); i += 3) {
        ASSERT_LT(m.indices[i + 2], m.vertices.size());
        const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                   d = m.vertices[m.indices[i + 2]].position;
        const Vec3 face = cross(b - a, d - a);
        if (face.sqrLength() < 1e-12f) continue;  // the poles' slivers
        const Vec3 mid = (a + b + d) / 3;
        if (c.type == PrimitiveType::Plane)
          EXPECT_GT(face.y, 0) << "the plane faces up";
        else
          EXPECT_GT(dot(face, mid - inner(c.type, mid)), 0) << "triangle " << i / 3;
        for (auto [p, q] : {std::pair{a, b}, std::pair{b, d}, std::pair{d, a}})
          ++edges[{key(p), key(q)}];
      }
      if (c.closed) {
        for (const auto& [e, n] : edges) {
          const auto back = edges.find({e.second, e.first});
          ASSERT_NE(back, edges.end()) << "an open edge";
          EXPECT_EQ(back->second, n);
        }
      }
      // Coarser levels never cost more.
      EXPECT_LE(m.indices.size(), previousTriangles);
      previousTriangles = m.indices.size();
    }
  }
}

TEST(MeshRendererTest, StartsAsAVisibleWhiteBoxAndCopiesWithItsObject) {
  Engine eng;
  GameObject& g = eng.createObject("Shape");
  MeshRenderer& fresh = g.addComponent<MeshRenderer>();
  EXPECT_EQ(fresh.primitive, PrimitiveType::Box);
  EXPECT_EQ(fresh.color, Color::white());
  EXPECT_TRUE(fresh.visible);

  fresh.primitive = PrimitiveType::Capsule;
  fresh.color = {0.2f, 0.3f, 0.4f, 0.5f};
  fresh.visible = false;
  GameObject& copy = eng.instantiate(g);
  MeshRenderer* mr = copy.getComponent<MeshRenderer>();
  ASSERT_NE(mr, nullptr);
  EXPECT_NE(mr, &fresh);
  EXPECT_EQ(mr->primitive, PrimitiveType::Capsule);
  EXPECT_EQ(mr->color, (Color{0.2f, 0.3f, 0.4f, 0.5f}));
  EXPECT_FALSE(mr->visible);
}

}  // namespace
