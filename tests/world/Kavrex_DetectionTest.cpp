/*
 * Calls the contact zone with the colliders of soldiers, buildings, traffic and a plain rock, and
 * checks what becomes of each. The game manager's Controler holds the player's form, which decides
 * whether buildings take damage; the fixture starts on foot. Each test runs a frame between
 * building its objects and the contact, so that their start code has run.
 */
#include "world/Kavrex_Detection.h"

#include <gtest/gtest.h>

#include "combat/Kavrex_SimplePool.h"
#include "kits/HitBox.h"
#include "platform/physics/BoxCollider.h"
#include "world/Kavrex_BuldingConfig.h"
#include "world/Kavrex_TrafficConfig.h"
#include "world/WorldRig.h"

using namespace engine;

namespace {

// The contact zone is called directly with what touched it.
struct DetectionTest : ::testing::Test {
  Engine eng;
  WorldRig rig{eng};
  Kavrex_Detection& zone = eng.createObject("Zone").addComponent<Kavrex_Detection>();

  void SetUp() override { rig.gm->Controler = Controler::player; }
};

struct Soldier {
  GameObject* root;
  SoldierHealth* health;
  BoxCollider* head;
};

// The health sits on the root, while the collider and HitBox sit on the head below it, so the zone
// has to get from a touched child to the whole soldier. `linked` decides whether the HitBox points
// at that health; `under` may be null for a soldier at the top level.
Soldier makeSoldier(Engine& eng, Transform* under, bool linked) {
  GameObject& root = eng.createObject("Soldier", under);
  root.transform().setPosition({3, 0, 3});
  auto& h = root.addComponent<SoldierHealth>();
  GameObject& head = eng.createObject("Head", &root.transform());
  head.transform().setLocalPosition({0, 1.7f, 0});
  auto& box = head.addComponent<HitBox>();
  if (linked) box.health = &h;
  return {&root, &h, &head.addComponent<BoxCollider>()};
}

TEST_F(DetectionTest, TouchedSoldierDiesAndVanishesInASoulBlast) {
  // Spawned enemies sit under a spawn point inside the level; only the soldier goes.
  GameObject& level = eng.createObject("Level");
  GameObject& spawn = eng.createObject("Spawn", &level.transform());
  Soldier s = makeSoldier(eng, &spawn.transform(), true);
  int deaths = 0;
  s.health->onDeath.addListener([&](SoldierHealth&) { ++deaths; });
  eng.frame(1.f / 60);

  zone.onTriggerEnter(*s.head);
  EXPECT_EQ(deaths, 1);
  EXPECT_FLOAT_EQ(s.health->health, 0);
  EXPECT_FALSE(s.root->activeSelf());
  EXPECT_TRUE(level.activeSelf());
  EXPECT_TRUE(spawn.activeSelf());
  // This is the game manager's own effect object. The blast at the soldier's place is a separate
  // copy, checked below.
  EXPECT_TRUE(rig.gm->gameEssentials.soulblastParticle->activeSelf());

  // Ends the test here if the copy was not made, because child(0) is used next.
  ASSERT_EQ(rig.container->transform().childCount(), 1);
  GameObject& copy = rig.container->transform().child(0)->gameObject();
  EXPECT_EQ(copy.name, "SoulBlast (1)");
  EXPECT_TRUE(copy.activeSelf());
  EXPECT_TRUE(approx(copy.transform().position(), {3, 0, 3}));
  // 1.4 s and 1.6 s after the contact bracket the copy's time on show.
  rig.run(1.4f);
  EXPECT_TRUE(copy.activeSelf());
  rig.run(0.2f);
  EXPECT_FALSE(copy.activeSelf());  // back in its pool

  // Hidden for good, so it is freed: contact kills must not pile up soldiers.
  const Ref<GameObject> gone(s.root);
  // By now 5.1 s have passed since the contact. The Ref turns false once the object is freed,
  // whereas the raw s.root pointer may no longer be used.
  rig.run(3.5f);
  EXPECT_FALSE(gone);
  EXPECT_EQ(spawn.transform().childCount(), 0);
}

TEST_F(DetectionTest, UnlinkedSoldierIsStillRemoved) {
  Soldier s = makeSoldier(eng, nullptr, false);
  eng.frame(1.f / 60);
  zone.onTriggerEnter(*s.head);
  EXPECT_FALSE(s.root->activeSelf());
  // With no link from the HitBox there is no health to bring to zero, so the soldier is hidden
  // without being marked dead.
  EXPECT_FALSE(s.health->isDead());
}

TEST_F(DetectionTest, BuildingsTakeContactDamageOnFootOnly) {
  // A building starts at 50. On foot a contact takes 30 and leaves 20; in the other three forms it
  // takes nothing.
  struct Case {
    Controler form;
    float health;
  } cases[] = {
      {Controler::player, 20}, {Controler::car, 50}, {Controler::bike, 50}, {Controler::dino, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.form));
    rig.gm->Controler = c.form;
    GameObject& g = eng.createObject("House");
    auto& col = g.addComponent<BoxCollider>();
    auto& b = g.addComponent<Kavrex_BuldingConfig>();
    // The start code sets the health to 50 in this frame, so a contact made earlier would be
    // overwritten.
    eng.frame(1.f / 60);
    zone.onTriggerEnter(col);
    EXPECT_FLOAT_EQ(b.Currenthealth, c.health);
  }
}

TEST_F(DetectionTest, TrafficIsWreckedAtOnceWhateverItsHealth) {
  GameObject& taxi = eng.createObject("Taxi");
  auto& col = taxi.addComponent<BoxCollider>();
  auto& t = taxi.addComponent<Kavrex_TrafficConfig>();
  eng.frame(1.f / 60);
  zone.onTriggerEnter(col);
  // The health is untouched, which shows that the wreck does not go through damage and that no
  // amount of health would prevent it.
  EXPECT_FLOAT_EQ(t.Currenthealth, 100);
  EXPECT_FALSE(taxi.activeSelf());
  EXPECT_EQ(rig.score(), WorldRig::kTrafficScore);
}

TEST_F(DetectionTest, AnythingElseIsLeftAlone) {
  GameObject& rock = eng.createObject("Rock");
  auto& col = rock.addComponent<BoxCollider>();
  eng.frame(1.f / 60);
  zone.onTriggerEnter(col);
  EXPECT_TRUE(rock.activeSelf());
  EXPECT_EQ(rig.score(), 0);
}

}  // namespace
