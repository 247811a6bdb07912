/*
 * Checks how a traffic vehicle takes damage, is wrecked, scores and sets off its blast. The blast
 * is one effect object held by the game manager and shared between vehicles, so it must play on
 * after the vehicle is hidden, and wrecks close together act on the same object. Tests create a
 * vehicle, run a frame so that its start code is done, and only then damage or destroy it.
 */
#include "world/Kavrex_TrafficConfig.h"

#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "world/WorldRig.h"

using namespace engine;

namespace {

struct TrafficConfigTest : ::testing::Test {
  Engine eng;
  WorldRig rig{eng};

  Kavrex_TrafficConfig& vehicle(Vec3 at, float health = 100) {
    GameObject& g = eng.createObject("Taxi");
    g.tag = "Traffic";
    g.transform().setPosition(at);
    g.addComponent<BoxCollider>();
    auto& t = g.addComponent<Kavrex_TrafficConfig>();
    // Set before the first frame, as a scene value would be, so a start that replaced it would
    // show.
    t.Currenthealth = health;
    return t;
  }
  const Ref<GameObject>& blast() const { return rig.gm->gameEssentials.carblastParticle; }
};

TEST_F(TrafficConfigTest, TenShotsWreckIt) {
  Kavrex_TrafficConfig& taxi = vehicle({1, 0, 2});
  eng.frame(1.f / 60);
  // Nine shots of 10 leave 10 of the 100, so the vehicle must still be there and nothing scored.
  for (int i = 0; i < 9; ++i) taxi.TakeDamge(10);
  EXPECT_TRUE(taxi.gameObject().activeSelf());
  EXPECT_EQ(rig.score(), 0);
  taxi.TakeDamge(10);
  EXPECT_FALSE(taxi.gameObject().activeSelf());
  EXPECT_EQ(rig.score(), WorldRig::kTrafficScore);
}

TEST_F(TrafficConfigTest, SceneHealthIsKeptAtStart) {
  Kavrex_TrafficConfig& taxi = vehicle({}, 30);
  eng.frame(1.f / 60);
  EXPECT_FLOAT_EQ(taxi.Currenthealth, 30);
  EXPECT_FLOAT_EQ(taxi.speed, 0.3f);
  // Three shots are enough only if the 30 outlived the start; from 100 they would leave 70.
  for (int i = 0; i < 3; ++i) taxi.TakeDamge(10);
  EXPECT_FALSE(taxi.gameObject().activeSelf());
}

TEST_F(TrafficConfigTest, SharedCarBlastPlaysThreeSecondsWhereTheVehicleWas) {
  Kavrex_TrafficConfig& taxi = vehicle({1, 0, 2});
  eng.frame(1.f / 60);
  taxi.destroy();
  EXPECT_FALSE(taxi.gameObject().getComponent<BoxCollider>()->enabled());
  EXPECT_FALSE(taxi.gameObject().activeSelf());
  ASSERT_TRUE(blast()->activeSelf());
  EXPECT_TRUE(approx(blast()->transform().position(), {1, 0, 2}));
  EXPECT_TRUE(WorldRig::playing(blast()));

  rig.run(2.9f);  // the vehicle is long hidden; the sequence goes on
  EXPECT_TRUE(WorldRig::playing(blast()));
  rig.run(0.2f);
  EXPECT_FALSE(blast()->activeSelf());
  EXPECT_FALSE(WorldRig::playing(blast()));
}

TEST_F(TrafficConfigTest, SecondWreckMovesTheOneEffectAndTheFirstEndsItEarly) {
  Kavrex_TrafficConfig& a = vehicle({1, 0, 2});
  Kavrex_TrafficConfig& b = vehicle({-5, 0, 0});
  eng.frame(1.f / 60);
  a.destroy();
  rig.run(1);
  b.destroy();
  EXPECT_TRUE(approx(blast()->transform().position(), {-5, 0, 0}));
  // Only 2.1 s into the second blast, the end timed from the first wreck hides the shared object
  // and cuts the second short.
  rig.run(2.1f);  // three seconds after the first wreck
  EXPECT_FALSE(blast()->activeSelf());
  EXPECT_EQ(rig.score(), 2 * WorldRig::kTrafficScore);
}

TEST_F(TrafficConfigTest, InTheTutorialItScoresNothingButStillBlows) {
  rig.gameplay(true);
  Kavrex_TrafficConfig& taxi = vehicle({});
  eng.frame(1.f / 60);
  taxi.destroy();
  EXPECT_EQ(rig.score(), 0);
  EXPECT_TRUE(WorldRig::playing(blast()));
}

}  // namespace
