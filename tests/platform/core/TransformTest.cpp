#include <gtest/gtest.h>

#include "platform/core/Engine.h"

using namespace engine;

namespace {

TEST(TransformMath, EulerConventionAndHeading) {
  struct Case {
    Vec3 euler;
    Vec3 forward;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}},
      {{0, 90, 0}, {1, 0, 0}},    // heading a points along (sin a, 0, cos a)
      {{0, -90, 0}, {-1, 0, 0}},
      {{0, 180, 0}, {0, 0, -1}},
      {{90, 0, 0}, {0, -1, 0}},   // positive pitch looks down
      {{0, 30, 0}, {0.5f, 0, 0.8660254f}},
  };
  for (const Case& c : cases) {
    Quat q = Quat::euler(c.euler);
    EXPECT_TRUE(approx(q * Vec3::forward(), c.forward)) << c.euler.x << "," << c.euler.y;
  }
}

TEST(TransformMath, EulerAnglesRoundTrip) {
  const Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 45, 5}, {30, 200, 100}};
  for (Vec3 e : cases) {
    Vec3 back = Quat::euler(e).eulerAngles();
    EXPECT_TRUE(approx(Quat::euler(back), Quat::euler(e))) << e.x << "," << e.y << "," << e.z;
    EXPECT_TRUE(approx(back, e, 1e-2f)) << back.x << "," << back.y << "," << back.z;
  }
}

TEST(TransformMath, ZIsAppliedFirstThenXThenY) {
  // Roll then pitch then yaw: right (1,0,0) rolled 90 about Z is up; pitch keeps up in the
  // YZ plane; yaw 90 then carries (0,0,1)-ish parts to +X.
  Quat q = Quat::euler(0, 90, 90);
  EXPECT_TRUE(approx(q * Vec3::right(), {0, 1, 0}));
  EXPECT_TRUE(approx(q * Vec3::forward(), {1, 0, 0}));
}

TEST(TransformMath, LookRotation) {
  Quat q = Quat::lookRotation({1, 0, 1});
  EXPECT_TRUE(approx(q * Vec3::forward(), Vec3(1, 0, 1).normalized()));
  EXPECT_TRUE(approx(q.eulerAngles().y, 45.f, 1e-3f));
  EXPECT_TRUE(approx(Quat::lookRotation({0, 1, 0}) * Vec3::forward(), {0, 1, 0}));
}

struct TransformTest : ::testing::Test {
  Engine eng;
};

TEST_F(TransformTest, WorldPoseThroughParents) {
  auto& p = eng.createObject("p");
  auto& c = eng.createObject("c", &p.transform());
  p.transform().setPosition({10, 0, 0});
  p.transform().setEulerAngles({0, 90, 0});
  p.transform().setLocalScale({2, 2, 2});
  c.transform().setLocalPosition({0, 0, 1});
  EXPECT_TRUE(approx(c.transform().position(), {12, 0, 0}));
  EXPECT_TRUE(approx(c.transform().forward(), {1, 0, 0}));
  c.transform().setPosition({10, 4, 0});
  EXPECT_TRUE(approx(c.transform().localPosition(), {0, 2, 0}));
  EXPECT_TRUE(approx(c.transform().inverseTransformPoint({10, 4, 0}), {0, 0, 0}));
}

TEST_F(TransformTest, ReparentKeepsWorldPoseAndActivation) {
  auto& a = eng.createObject("a");
  auto& b = eng.createObject("b");
  a.transform().setPosition({1, 2, 3});
  b.transform().setPosition({5, 5, 5});
  b.transform().setEulerAngles({0, 45, 0});
  b.setActive(false);
  a.transform().setParent(&b.transform());
  EXPECT_TRUE(approx(a.transform().position(), {1, 2, 3}));
  EXPECT_FALSE(a.activeInHierarchy());
  a.transform().setParent(nullptr);
  EXPECT_TRUE(a.activeInHierarchy());
  EXPECT_EQ(eng.find("a"), &a);
  // No cycles.
  b.transform().setParent(&a.transform());
  a.transform().setParent(&b.transform());
  EXPECT_EQ(a.transform().parent(), nullptr);
}

TEST_F(TransformTest, LookAtTurnsForwardToTheTarget) {
  auto& g = eng.createObject("g");
  g.transform().setPosition({0, 0, 0});
  g.transform().lookAt(Vec3{-3, 0, 0});
  EXPECT_TRUE(approx(g.transform().forward(), {-1, 0, 0}));
  EXPECT_TRUE(approx(g.transform().up(), {0, 1, 0}));
}

}  // namespace
