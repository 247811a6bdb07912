// The robot's and the dinosaur's guns against chasing enemies and the training dummy; the
// vehicles' guns pass both by.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/storage/KeyValueBackend.h"
#include "player/Kavrex_GameManger.h"
#include "progress/ProgressStore.h"
#include "world/ChaserRig.h"
#include "world/Demo.h"

using namespace engine;

namespace {

// The aim mask leaves this layer out, so a chaser's attack object placed on it does not stop the
// aim ray.
constexpr int kTriggerLayer = 8;

struct AimFireChaserTest : ::testing::Test {
  Engine eng;
  Kavrex_GameManger* gm = nullptr;

  void SetUp() override {
    log::setQuiet(true);
    // The in-memory store goes in before the manager is created, so progress read while it starts
    // comes from here and not from anything saved earlier.
    ProgressStore::install(std::make_unique<MemoryKeyValueBackend>());
    ProgressStore::current().setInt("FirstTime", 1);
    gm = &eng.createObject("Player").addComponent<Kavrex_GameManger>();
    gm->playerComponent.player = &eng.createObject("Robot").transform();
    gm->PlayerRayPos = &eng.createObject("PlayerRayPos");
    WeaponEssentials& we = gm->weaponEssentials;
    we.aimColliderLayerMask = Physics::kAllLayers & ~Physics::layerBit(kTriggerLayer);
    we.debugTransform = &eng.createObject("AimMarker").transform();
    we.PlayerWeaponEssentials.range = 50;
  }
  void TearDown() override {
    eng.input().releaseAll();
    // The quiet setting does not belong to the engine and would outlast the fixture, so it is put
    // back here.
    log::setQuiet(false);
  }

  Chaser chaser(Vec3 at = {0, 0, 10}) {
    Chaser c = makeChaser(eng, enemyData(100), {.at = at, .deathtime = 5});
    // Standing still keeps the chaser where it was placed, which the ray test relies on for its
    // expected hit point.
    c.move->isWalking = false;
    c.attack->gameObject().layer = kTriggerLayer;  // out of the aim, as the scene keeps it
    return c;
  }
  Demo& dummy(int health) {
    GameObject& g = eng.createObject("Dummy");
    g.transform().setPosition({0, 0, 10});
    // hitOn looks this collider up, so the dummy needs one to be a target.
    g.addComponent<BoxCollider>();
    Demo& d = g.addComponent<Demo>();
    d.health = health;
    return d;
  }
  // Builds the hit by hand, without casting a ray, so a shot reaches its target even when another
  // object stands at the same spot.
  static RaycastHit hitOn(GameObject& g) {
    RaycastHit h;
    h.collider = g.getComponent<BoxCollider>();
    h.point = g.transform().position();
    return h;
  }
  void shoot(Controler form, GameObject& target) {
    // The form is set before firing and also picks the gun: player and dino go through Shoot, the
    // other forms through CarGunShoot.
    gm->Controler = form;
    if (form == Controler::player || form == Controler::dino)
      gm->Shoot(hitOn(target));
    else
      gm->CarGunShoot(hitOn(target));
  }
  void run(float seconds) {
    // Adding 0.5 rounds to the nearest whole frame, so 0.1 s gives 6 and 0.15 s gives 9 even if
    // the float product falls just short.
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) eng.frame(1.f / 60);
  }
  PlayerWeaponEssentials& pw() { return gm->weaponEssentials.PlayerWeaponEssentials; }
};

TEST_F(AimFireChaserTest, FootGunsHurtChasersAndTheDummyVehicleGunsDoNot) {
  struct Case {
    Controler form;
    int damage;
  };
  for (Case k : {Case{Controler::player, 10}, Case{Controler::dino, 10}, Case{Controler::car, 0},
                 Case{Controler::bike, 0}}) {
    SCOPED_TRACE(static_cast<int>(k.form));
    Chaser c = chaser();
    Demo& d = dummy(30);
    shoot(k.form, *c.root);
    shoot(k.form, d.gameObject());
    EXPECT_EQ(d.health, 30 - k.damage);
    run(0.1f);
    EXPECT_FLOAT_EQ(c.health->currentHealth, 100) << "a chaser's hit lands after a moment";
    run(0.15f);
    // Now 6 + 9 = 15 frames, or 0.25 s, have passed since the shot, and a foot gun has taken 100
    // down to 90.
    EXPECT_FLOAT_EQ(c.health->currentHealth, 100.f - k.damage);
    EXPECT_FALSE(pw().enemy);
    eng.destroy(*c.root);
    eng.destroy(d.gameObject());
    // A frame of zero length clears out the destroyed targets before the next form without moving
    // time on.
    eng.frame(0);
  }
}

TEST_F(AimFireChaserTest, WithTheSoldierFlagArmedAShotAtAChaserOnlyDisarms) {
  Chaser c = chaser();
  Demo& d = dummy(30);
  for (GameObject* target : {c.root, &d.gameObject()}) {
    // Armed again for each target, because the shot before it has taken the flag down.
    pw().enemy = true;
    shoot(Controler::player, *target);
    EXPECT_FALSE(pw().enemy);
  }
  run(0.3f);
  EXPECT_FLOAT_EQ(c.health->currentHealth, 100);
  EXPECT_EQ(d.health, 30);
  shoot(Controler::player, *c.root);
  run(0.3f);
  EXPECT_FLOAT_EQ(c.health->currentHealth, 90);
}

TEST_F(AimFireChaserTest, HeldFireOnFootFindsTheChaserAlongTheAimRay) {
  Chaser c = chaser();
  gm->Controler = Controler::player;
  eng.input().setKey(Kavrex_GameManger::kFootFireKey, true);
  // Lets the key press be taken in before the counted steps begin.
  eng.frame(0);
  for (int i = 0; i < 7; ++i) eng.frame(Time::kFixedDeltaTime);  // the seventh step fires
  EXPECT_TRUE(approx(gm->hit.point, {0, 0, 9.5f}));
  // Let go before the wait, so no further shot adds to the one whose 10 points are checked below.
  eng.input().setKey(Kavrex_GameManger::kFootFireKey, false);
  eng.frame(0);
  run(0.25f);
  EXPECT_FLOAT_EQ(c.health->currentHealth, 90);
}

}  // namespace
