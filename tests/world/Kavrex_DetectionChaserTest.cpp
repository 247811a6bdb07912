/*
 * Hands colliders straight to Kavrex_Detection's onTriggerEnter, with no movement through physics,
 * and checks what contact does to a chaser and to the Demo dummy. A chaser's damage lands after a
 * delay, so rig time is run before its health is read, while the dummy's is read at once.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "world/ChaserRig.h"
#include "world/Demo.h"
#include "world/Kavrex_Detection.h"
#include "world/WorldRig.h"

using namespace engine;

namespace {

struct DetectionChaserTest : ::testing::Test {
  Engine eng;
  WorldRig rig{eng};
  Kavrex_Detection& zone = eng.createObject("Zone").addComponent<Kavrex_Detection>();

  void SetUp() override { log::setQuiet(true); }
  void TearDown() override { log::setQuiet(false); }
};

TEST_F(DetectionChaserTest, AChaserLivesThroughOneContactAndDiesOfTheSecond) {
  for (Controler form : {Controler::player, Controler::car, Controler::dino, Controler::bike}) {
    SCOPED_TRACE(static_cast<int>(form));
    rig.gm->Controler = form;
    Chaser c = makeChaser(eng, enemyData(100), {.deathtime = 5});
    c.move->isWalking = false;
    auto& body = *c.root->getComponent<BoxCollider>();
    zone.onTriggerEnter(body);
    rig.run(0.15f);
    EXPECT_FLOAT_EQ(c.health->currentHealth, 100);
    // The damage lands between 0.15 s and 0.25 s after contact.
    rig.run(0.1f);
    EXPECT_FLOAT_EQ(c.health->currentHealth, 0);
    // Reaching zero does not set isDead; that takes a further contact while health is already at
    // zero.
    EXPECT_FALSE(c.health->isDead);
    zone.onTriggerEnter(body);
    rig.run(0.25f);
    EXPECT_TRUE(c.health->isDead);
    EXPECT_FLOAT_EQ(c.health->currentHealth, 0);
    EXPECT_TRUE(c.root->activeSelf()) << "the contact kills; it does not hide the body";
    eng.destroy(*c.root);
    eng.frame(0);
  }
}

TEST_F(DetectionChaserTest, TheDummyTakesTheContactDamage) {
  GameObject& g = eng.createObject("Dummy");
  auto& box = g.addComponent<BoxCollider>();
  auto& d = g.addComponent<Demo>();
  // Each contact takes 100, so 150 lets the dummy outlast the first with 50 left. The second
  // leaves -50 and switches its collider off.
  d.health = 150;
  zone.onTriggerEnter(box);
  EXPECT_EQ(d.health, 50);
  zone.onTriggerEnter(box);
  EXPECT_EQ(d.health, -50);
  EXPECT_FALSE(box.enabled());
}

TEST_F(DetectionChaserTest, TheAttackVolumeOfAChaserIsNotItsBody) {
  Chaser c = makeChaser(eng, enemyData(100));
  c.move->isWalking = false;
  zone.onTriggerEnter(*c.attack->gameObject().getComponent<SphereCollider>());
  // Contact damage lands within 0.25 s, so full health after 0.3 s means none was on its way.
  rig.run(0.3f);
  EXPECT_FLOAT_EQ(c.health->currentHealth, 100);
}

}  // namespace
