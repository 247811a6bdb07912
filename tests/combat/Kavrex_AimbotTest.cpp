#include "combat/Kavrex_Aimbot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "combat/Kavrex_AimSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/SphereCollider.h"

using namespace engine;

namespace {

constexpr float kDegToRad = 0.017453292f;

// A view at the origin looking along +Z, and the aim it turns.
struct AimbotTest : ::testing::Test {
  Engine eng;
  GameObject& aim = eng.createObject("Aim");
  GameObject& view = eng.createObject("View", &aim.transform());
  Kavrex_Aimbot& bot = aim.addComponent<Kavrex_Aimbot>();
  Kavrex_AimSystem& system = aim.addComponent<Kavrex_AimSystem>();

  AimbotTest() {
    bot.playerCamera = &view.transform();
    system.aimbot = &bot;
  }
  GameObject& part(Vec3 at, const char* tag = "HitBox", float radius = 0.3f) {
    GameObject& g = eng.createObject("Part");
    g.tag = tag;
    g.transform().setPosition(at);
    g.addComponent<SphereCollider>().setRadius(radius);
    return g;
  }
  static Vec3 atDegrees(float deg, float distance) {
    return Vec3{std::sin(deg * kDegToRad), 0, std::cos(deg * kDegToRad)} * distance;
  }
  float heading() const { return aim.transform().eulerAngles().y; }
};

TEST_F(AimbotTest, OneFramesTurnShrinksWithDistance) {
  // atan2(1, d) spread over 0.5 x 0.3 s, one 1/60 s frame of it.
  struct Case {
    float distance, expected;
  };
  const Case cases[] = {{1, 5.f}, {10, 0.6343f}, {100, 0.06366f}};
  for (const Case& c : cases) {
    const float step =
        bot.CalculateDeltaRotationDegrees(10, 0.3f, 1.f / 60, atDegrees(10, c.distance));
    EXPECT_NEAR(step, c.expected, 1e-3f) << c.distance;
    // The other way round by the same step.
    EXPECT_NEAR(bot.CalculateDeltaRotationDegrees(-10, 0.3f, 1.f / 60, atDegrees(-10, c.distance)),
                -c.expected, 1e-3f);
  }
  // Never past the target: less left than a step turns exactly onto it.
  EXPECT_FLOAT_EQ(bot.CalculateDeltaRotationDegrees(2, 0.3f, 1.f / 60, atDegrees(2, 1)), 2);
  EXPECT_FLOAT_EQ(bot.CalculateDeltaRotationDegrees(-2, 0.3f, 1.f / 60, atDegrees(-2, 1)), -2);
  EXPECT_FLOAT_EQ(bot.CalculateDeltaRotationDegrees(0, 0.3f, 1.f / 60, atDegrees(0, 1)), 0);
}

TEST_F(AimbotTest, TotalAngleIsSignedAboutThePlaneNormal) {
  struct Case {
    Vec3 target;
    float expected;
  };
  const Case cases[] = {
      {atDegrees(10, 5), 10},   {atDegrees(-30, 5), -30},
      {{0, 3, 5}, 0},  // height: no yaw
      {atDegrees(170, 5), 170}, {{0, 0, 5}, 0},
      {{0, 0, 0}, 0},  // at the view itself: no direction, no angle
  };
  for (const Case& c : cases)
    EXPECT_NEAR(bot.CalculateTotalRotationAngles(Vec3::up(), c.target), c.expected, 1e-3f)
        << c.target.x << " " << c.target.z;
  // About the right axis a target above is a negative pitch (up turns toward -X rotation).
  const float pitch = bot.CalculateTotalRotationAngles(view.transform().right(), {0, 5, 5});
  EXPECT_NEAR(std::fabs(pitch), 45, 1e-3f);
}

TEST_F(AimbotTest, TurnsTheAimTowardAHitBoxInTheSweepAndStopsOnIt) {
  part(atDegrees(3, 4));  // inside the sweep's radius at that distance
  eng.frame(1.f / 60);
  // atan2(1, 4) = 14.04 degrees over 0.15 s: 1.56 degrees in the first frame.
  EXPECT_NEAR(heading(), 1.56f, 0.01f);
  for (int i = 0; i < 30; ++i) eng.frame(1.f / 60);
  EXPECT_NEAR(heading(), 3, 0.05f);  // on the target, not past it
  const float settled = heading();
  eng.frame(1.f / 60);
  EXPECT_NEAR(heading(), settled, 1e-3f);
}

// A scene of its own for each case: one engine at a time.
TEST(AimbotCaseTest, NothingToAimAtLeavesTheAimAlone) {
  struct Case {
    const char* name;
    Vec3 at;
    const char* tag;
  };
  const Case cases[] = {
      {"no target", {0, 0, -50}, "Untagged"},  // only something behind, out of the sweep
      {"not a body part", AimbotTest::atDegrees(3, 4), "Untagged"},
      {"body part off to the side", AimbotTest::atDegrees(60, 4), "HitBox"},
      {"body part behind", AimbotTest::atDegrees(180, 4), "HitBox"},
  };
  for (const Case& c : cases) {
    Engine e;
    GameObject& a = e.createObject("Aim");
    GameObject& v = e.createObject("View", &a.transform());
    auto& b = a.addComponent<Kavrex_Aimbot>();
    a.addComponent<Kavrex_AimSystem>().aimbot = &b;
    b.playerCamera = &v.transform();
    GameObject& t = e.createObject("Part");
    t.tag = c.tag;
    t.transform().setPosition(c.at);
    t.addComponent<SphereCollider>().setRadius(0.3f);
    e.frame(1.f / 60);
    EXPECT_EQ(b.SelectTarget(), nullptr) << c.name;
    const Kavrex_RotationChanges r = b.TrackTarget();
    EXPECT_EQ(r.TurnAddition(), Vec3::zero()) << c.name;
    EXPECT_EQ(r.PitchAdditionInDegrees(), 0) << c.name;
    EXPECT_NEAR(a.transform().eulerAngles().y, 0, 1e-4f) << c.name;
  }
}

TEST_F(AimbotTest, ATargetBehindTurnsByTheStepTowardItsSide) {
  // The sweep finds only what is ahead; the turn itself, for a target behind, keeps the sign.
  const float total = bot.CalculateTotalRotationAngles(Vec3::up(), atDegrees(-175, 2));
  EXPECT_NEAR(total, -175, 1e-2f);
  const float step = bot.CalculateDeltaRotationDegrees(total, 0.3f, 1.f / 60, atDegrees(-175, 2));
  EXPECT_NEAR(step, -std::atan2(1.f, 2.f) / kDegToRad / 0.15f / 60, 1e-3f);
}

TEST_F(AimbotTest, PitchIsWorkedOutButNotApplied) {
  part({0, 0.3f, 2});
  eng.frame(1.f / 60);
  const Kavrex_RotationChanges r = bot.TrackTarget();
  EXPECT_NE(r.PitchAdditionInDegrees(), 0);
  EXPECT_EQ(r.TurnAddition().x, 0);
  EXPECT_EQ(r.TurnAddition().z, 0);
  EXPECT_NEAR(aim.transform().eulerAngles().x, 0, 1e-4f);
}

}  // namespace
