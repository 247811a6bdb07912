/*
 * Puts a building through damage, blast, return and sinking in an engine stepped frame by frame.
 * The fixture places collider and mesh on one object and links the mesh before the first frame, so
 * the start code meets a complete building. Tests bring it down with TakeDamge or destroy, let
 * time pass through the rig, and read the outcome from the collider and mesh, from the rig's
 * container for the blast copy, and from the rig's score.
 */
#include "world/Kavrex_BuldingConfig.h"

#include <gtest/gtest.h>

#include "platform/render/MeshRenderer.h"

#include <set>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "world/WorldRig.h"

using namespace engine;

namespace {

// Members are built in declaration order: the rig needs the engine, and the component references
// need the house, so the order here must stay.
struct BuldingConfigTest : ::testing::Test {
  Engine eng;
  WorldRig rig{eng};
  GameObject& house = eng.createObject("House");
  BoxCollider& collider = house.addComponent<BoxCollider>();
  MeshRenderer& mesh = house.addComponent<MeshRenderer>();
  Kavrex_BuldingConfig& building = house.addComponent<Kavrex_BuldingConfig>();

  void SetUp() override {
    house.transform().setPosition({4, 0, 9});
    building.meshRenderer = &mesh;
    building.Currenthealth = 5;  // the scene value gives way to the start health
    // The start code runs in this frame and replaces the 5 above with 50. Damage dealt before it
    // would be lost the same way.
    eng.frame(1.f / 60);
  }
  // Collider and mesh must both be back, so a building that is only solid or only visible does not
  // count as standing.
  bool standing() const { return collider.enabled() && mesh.visible; }
  // The blast copy in play under the effect parent, if any.
  GameObject* blastCopy() const {
    // Inactive children are passed over, so a copy that has finished and been hidden is not taken
    // for a blast in play.
    for (Transform* t : rig.container->transform().children())
      if (t->gameObject().activeSelf()) return &t->gameObject();
    return nullptr;
  }
};

TEST_F(BuldingConfigTest, FallsToTheHitThatTakesHealthToZero) {
  struct Case {
    const char* name;
    std::vector<float> hits;
  } cases[] = {
      {"five gun shots", {10, 10, 10, 10, 10}},
      {"two robot contacts", {30, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& g = eng.createObject("b");
    auto& col = g.addComponent<BoxCollider>();
    auto& b = g.addComponent<Kavrex_BuldingConfig>();
    eng.frame(1.f / 60);
    // Both cases share one rig, so the second starts with the first one's points and only the
    // difference can be checked.
    const int before = rig.score();
    // Deals every hit but the last. From 50, the gun case is down to 10 here and the robot case to
    // 20, so the building must still stand.
    for (size_t i = 0; i + 1 < c.hits.size(); ++i) b.TakeDamge(c.hits[i]);
    EXPECT_TRUE(col.enabled());
    EXPECT_EQ(rig.score(), before);
    b.TakeDamge(c.hits.back());
    EXPECT_FALSE(col.enabled());
    EXPECT_EQ(rig.score(), before + WorldRig::kBuildingScore);
  }
}

TEST_F(BuldingConfigTest, VanishesInABlastAndStandsAgainWithoutHealth) {
  EXPECT_FLOAT_EQ(building.Currenthealth, 50);
  EXPECT_FLOAT_EQ(building.speed, 0.3f);
  building.TakeDamge(50);
  EXPECT_FALSE(standing());
  EXPECT_EQ(rig.score(), WorldRig::kBuildingScore);
  GameObject* fx = blastCopy();
  ASSERT_NE(fx, nullptr);
  EXPECT_TRUE(fx->name == "BlastA (1)" || fx->name == "BlastB (1)") << fx->name;
  EXPECT_TRUE(approx(fx->transform().position(), {4, 0, 9}));
  EXPECT_TRUE(approx(fx->transform().rotation(), Quat::identity()));
  EXPECT_TRUE(WorldRig::playing(Ref<GameObject>(fx)));

  // 2.9 s and 3.1 s bracket the blast's length of three seconds.
  rig.run(2.9f);
  EXPECT_TRUE(fx->activeSelf());
  rig.run(0.2f);
  EXPECT_FALSE(fx->activeSelf());  // back in its pool

  // Brings the total since the fall to 29.8 s, just short of the return; the next 0.3 s carries it
  // to 30.1 s.
  rig.run(26.7f);
  EXPECT_FALSE(standing());
  rig.run(0.3f);
  EXPECT_TRUE(standing());
  EXPECT_LE(building.Currenthealth, 0);

  // Its health was never restored: the first hit of any size brings it down again.
  building.TakeDamge(1);
  EXPECT_FALSE(standing());
  EXPECT_EQ(rig.score(), 2 * WorldRig::kBuildingScore);
}

// A building that came back round a car or a soldier would hold them inside: it waits for the
// place to be clear. Something beside it, or a plain static thing inside, does not hold it.
TEST_F(BuldingConfigTest, ComesBackOnlyOnceNothingStandsWhereItWould) {
  // `body` adds a Rigidbody. The car and the post sit at the same spot, so that alone decides
  // whether the building waits.
  struct Case {
    const char* name;
    Vec3 at;
    bool body;
    bool waits;
  } cases[] = {
      {"a car inside", {4, 0.5f, 9}, true, true},
      {"a car beside it", {8, 0.5f, 9}, true, false},
      {"a static post inside", {4, 0.5f, 9}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& thing = eng.createObject("Thing");
    thing.transform().setPosition(c.at);
    thing.addComponent<BoxCollider>().setSize({1, 1, 1});
    // Without gravity the thing keeps its height through the 30 s wait; falling, it would leave
    // the place it is meant to block.
    if (c.body) thing.addComponent<Rigidbody>().setUseGravity(false);
    building.TakeDamge(1000);
    // Longer than the 30.1 s in which an unhindered building is back, so one still down here is
    // held by the thing and not by its timer.
    rig.run(30.5f);
    EXPECT_EQ(standing(), !c.waits);
    thing.transform().setPosition({40, 0.5f, 40});  // it drives off
    rig.run(1.5f);
    EXPECT_TRUE(standing()) << "back once clear";
    eng.destroy(thing);
    rig.run(0.1f);
  }
}

TEST_F(BuldingConfigTest, BlastIsPickedAtRandomFromTheSceneEffects) {
  std::set<std::string> seen;
  // With two equally likely effects, 24 draws would miss one of them about once in eight million
  // runs.
  for (int i = 0; i < 24; ++i) {
    building.destroy();
    // The first six characters drop the copy's suffix: "BlastA (1)" becomes "BlastA".
    if (GameObject* fx = blastCopy()) seen.insert(fx->name.substr(0, 6));
    rig.run(3.1f);  // every copy back before the next
  }
  EXPECT_EQ(seen, (std::set<std::string>{"BlastA", "BlastB"}));
}

TEST_F(BuldingConfigTest, InTheTutorialItScoresNothingButStillBlows) {
  rig.gameplay(true);
  eng.frame(1.f / 60);
  building.TakeDamge(50);
  EXPECT_EQ(rig.score(), 0);
  EXPECT_FALSE(standing());
  EXPECT_NE(blastCopy(), nullptr);
}

TEST_F(BuldingConfigTest, OutsideTheTutorialTheGameplayManagerDoesNotStopTheScore) {
  // A gameplay manager exists here as in the tutorial test, so only the flag passed in may decide
  // whether points are given.
  rig.gameplay(false);
  eng.frame(1.f / 60);
  building.TakeDamge(50);
  EXPECT_EQ(rig.score(), WorldRig::kBuildingScore);
}

TEST_F(BuldingConfigTest, SinksWhileFlaggedAndStopsPastTwelve) {
  house.transform().setLocalPosition({4, 0, 9});
  building.Destroy = true;
  int frames = 0;
  // The cap of 5000 frames, about 83 s, makes a flag that never clears fail the assertion below
  // instead of hanging the run.
  while (building.Destroy && frames < 5000) {
    eng.frame(1.f / 60);
    ++frames;
  }
  ASSERT_FALSE(building.Destroy);
  EXPECT_GT(frames, 60);  // a slow blend, not a jump
  const float y = house.transform().localPosition().y;
  EXPECT_LE(y, -12.f);
  // The last step may pass -12 a little, so up to half a unit of overshoot is allowed.
  EXPECT_GE(y, -12.5f);
  EXPECT_FLOAT_EQ(building.pos.y, y);
  EXPECT_FLOAT_EQ(house.transform().localPosition().x, 4);
  rig.run(1);
  EXPECT_FLOAT_EQ(house.transform().localPosition().y, y);  // stays put once cleared
}

}  // namespace
