#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/Geometry.h"

using namespace engine;

namespace {

TEST(PhysicsGeometryTest, BoxesOverlapOnlyWhenNoAxisSeparatesThem) {
  const Quat turned = Quat::euler(0, 45, 0);
  const Quat tipped = Quat::euler(0, 45, 60);
  const Vec3 unit{0.5f, 0.5f, 0.5f};
  struct Case {
    const char* name;
    Vec3 cb;
    Quat rb;
    bool overlap;
  } cases[] = {
      {"face to face, apart", {1.01f, 0, 0}, {}, false},
      {"face to face, touching", {1, 0, 0}, {}, true},
      {"turned: corner reaches further", {1.2f, 0, 0}, turned, true},
      {"turned, apart", {1.22f, 0, 0}, turned, false},
      // Only an edge-edge axis separates these two.
      {"edge against edge, apart", {-1.25f, 0.75f, -0.35f}, tipped, false},
      {"edge against edge, moved in", {-1.1f, 0.66f, -0.31f}, tipped, true},
      {"nested", {0.1f, 0, 0}, tipped, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(geom::boxesOverlap({}, {}, unit, c.cb, c.rb, unit), c.overlap);
    EXPECT_EQ(geom::boxesOverlap(c.cb, c.rb, unit, {}, {}, unit), c.overlap);
  }
}

TEST(PhysicsGeometryTest, CapsuleAgainstBoxUsesTheNearestPointOfTheSegment) {
  const Vec3 half{1, 1, 1};
  struct Case {
    const char* name;
    Vec3 a, b;
    float r;
    bool overlap;
  } cases[] = {
      {"passing over the top", {-5, 1.4f, 0}, {5, 1.4f, 0}, 0.5f, true},
      {"passing just clear", {-5, 1.6f, 0}, {5, 1.6f, 0}, 0.5f, false},
      {"end near a corner", {1.3f, 1.3f, 1.3f}, {5, 5, 5}, 0.5f, false},  // 0.52 away
      {"end at a corner", {1.25f, 1.25f, 1.25f}, {5, 5, 5}, 0.5f, true},  // 0.43 away
      {"diagonal past an edge", {3, -1, 1.8f}, {-1, 3, 1.8f}, 0.85f, true},
      {"through the middle", {0, -5, 0}, {0, 5, 0}, 0.01f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(geom::capsuleBoxOverlap(c.a, c.b, c.r, {}, {}, half), c.overlap);
    // The same, with everything turned and moved.
    const Quat q = Quat::euler(10, 70, -20);
    const Vec3 o{3, -2, 7};
    EXPECT_EQ(geom::capsuleBoxOverlap(o + q * c.a, o + q * c.b, c.r, o, q, half), c.overlap);
  }
}

TEST(PhysicsGeometryTest, SegmentDistances) {
  EXPECT_NEAR(geom::sqDistSegmentSegment({0, 0, 0}, {1, 0, 0}, {0.5f, 1, -1}, {0.5f, 1, 1}), 1,
              1e-5f);
  EXPECT_NEAR(geom::sqDistSegmentSegment({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}), 1, 1e-5f);
  EXPECT_NEAR(geom::sqDistSegmentSegment({0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {1, 2, 0}), 4, 1e-5f);
  EXPECT_NEAR(geom::sqDistSegmentSegment({0, 0, 0}, {0, 0, 0}, {3, 4, 0}, {3, 4, 0}), 25, 1e-4f);
}

}  // namespace
