/*
 * Calls the geometry helpers directly, without a world or colliders: box against box, capsule
 * against box, turning a vector, sweeping a sphere at a box, and distances between segments. Table
 * rows often sit just on either side of a limit, so a small error in a formula flips the expected
 * answer. Where an unturned box has a shortcut, the same question is put again through the general
 * path and both answers must agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/physics/Geometry.h"

using namespace engine;

namespace {

TEST(PhysicsGeometryTest, BoxesOverlapOnlyWhenNoAxisSeparatesThem) {
  // Turned 45 degrees about Y, a unit box reaches 0.5 * (cos 45 + sin 45) = 0.707 along X. With
  // the other box's 0.5 the limit is 1.207, so 1.2 overlaps and 1.22 does not.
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
    // Overlap is symmetric, so swapping the boxes must not change the answer.
    EXPECT_EQ(geom::boxesOverlap(c.cb, c.rb, unit, {}, {}, unit), c.overlap);
    // An unturned box takes a short way; w = -1 turns no more but goes the long way.
    EXPECT_EQ(geom::boxesOverlap({}, Quat{0, 0, 0, -1}, unit, c.cb, c.rb, unit), c.overlap);
  }
}

// Testing the ends alone would not do: the diagonal case has both ends more than 2 away, yet its
// middle (1, 1, 1.8) is 0.8 from the corner (1, 1, 1), within the radius 0.85.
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
    // Segment and box get the same turn and shift, so the distance between them stays as it was.
    const Vec3 o{3, -2, 7};
    EXPECT_EQ(geom::capsuleBoxOverlap(o + q * c.a, o + q * c.b, c.r, o, q, half), c.overlap);
  }
}

TEST(PhysicsGeometryTest, TurningIsTheQuaternionProductBitForBit) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Quat rots[] = {Quat{}, Quat{}.inverse(), Quat{0, -0.f, 0, 1}, Quat{0, 0, 0, -1},
                       Quat::euler(0, 90, 0), Quat::euler(10, 70, -20)};
  // Signed zeros are where a shortcut most easily parts from the product; so are infinities,
  // which the product turns into NaN.
  const Vec3 vs[] = {{1, 2, 3}, {-0.f, -1, -0.f}, {-0.f, -0.f, -0.f}, {0, -0.f, 2.5f},
                     {-3, 0, -0.f}, {inf, 0, 1}, {nan, 1, 1}, {1e30f, 3e38f, 3e38f}};
  for (const Quat& q : rots)
    for (const Vec3& v : vs) {
      SCOPED_TRACE(testing::Message() << "q " << q.x << " " << q.y << " " << q.z << " " << q.w
                                      << ", v " << v.x << " " << v.y << " " << v.z);
      // Compared by bits, since == would call -0 equal to 0 and NaN unequal to itself.
      EXPECT_TRUE(sameBits(geom::turn(q, v), q * v));
    }
}

TEST(PhysicsGeometryTest, AnUnturnedBoxSweepsAsTheSameBoxTurnedFullCircle) {
  // w = -1 is no turn either, but takes the general path through the product.
  const Quat full{0, 0, 0, -1};
  // The box spans x 1 to 3, y -1.5 to -0.5 and z 1 to 5. Into the side the sphere travels 3 - 0.3
  // = 2.7, so a limit of 10 hits and 2 falls short. The last case starts 0.25 above the top,
  // already overlapping, and expects no hit.
  const Vec3 c{2, -1, 3}, half{1, 0.5f, 2};
  const float r = 0.3f;
  struct Case {
    const char* name;
    Vec3 o, d;
    float maxT;
    bool hit;
  } cases[] = {
      {"onto the top", {2.2f, 3, 3.5f}, {-0.f, -1, -0.f}, 10, true},
      {"into a side", {-2, -1, 3}, {1, 0, 0}, 10, true},
      {"short of the side", {-2, -1, 3}, {1, 0, 0}, 2, false},
      {"past an edge", {4, 1, 3}, Vec3{-1, -1, 0}.normalized(), 10, true},
      {"at a corner", {5, 2, 7}, Vec3{-1, -1, -1}.normalized(), 10, true},
      {"beside it", {-2, 3, 3}, {1, 0, 0}, 10, false},
      {"touching at the start", {2, -0.25f, 3}, {0, 1, 0}, 10, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    geom::Hit a, b;
    Vec3 ca, cb;
    const bool ha = geom::sweepSphereBox(k.o, r, k.d, k.maxT, c, Quat{}, half, a, ca);
    const bool hb = geom::sweepSphereBox(k.o, r, k.d, k.maxT, c, full, half, b, cb);
    EXPECT_EQ(ha, k.hit);
    ASSERT_EQ(ha, hb);
    if (!ha) continue;
    // Exact equality, not nearness: both paths must end in the same floats.
    EXPECT_EQ(a.t, b.t);
    EXPECT_EQ(a.normal, b.normal);
    EXPECT_EQ(ca, cb);
  }
}

TEST(PhysicsGeometryTest, SegmentDistances) {
  EXPECT_NEAR(geom::sqDistSegmentSegment({0, 0, 0}, {1, 0, 0}, {0.5f, 1, -1}, {0.5f, 1, 1}), 1,
              1e-5f);
  EXPECT_NEAR(geom::sqDistSegmentSegment({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}), 1, 1e-5f);
  EXPECT_NEAR(geom::sqDistSegmentSegment({0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {1, 2, 0}), 4, 1e-5f);
  // Both segments are single points here, so a division by their zero length would spoil the
  // result.
  EXPECT_NEAR(geom::sqDistSegmentSegment({0, 0, 0}, {0, 0, 0}, {3, 4, 0}, {3, 4, 0}), 25, 1e-4f);
}

}  // namespace
