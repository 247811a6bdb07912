/*
 * Checks how the player component aims and fires in its four forms: how often a held trigger sends
 * shots, what a hit does to buildings, traffic and soldiers, and where projectiles and effects end
 * up. Tests reach the guns by two routes: they hold a fire key and step the engine, so that ray,
 * range and counters take part, or they hand Shoot or CarGunShoot a hit made by hand. The shared
 * weapon records keep count, aim, enemy and Rocket from one shot to the next, so the order of
 * calls within a test matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kits/HitBox.h"
#include "kits/SoldierHealth.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/storage/KeyValueBackend.h"
#include "player/Kavrex_GameManger.h"
#include "progress/ProgressStore.h"
#include "world/Kavrex_BuldingConfig.h"
#include "world/Kavrex_TrafficConfig.h"

using namespace engine;

namespace {

constexpr float kStep = Time::kFixedDeltaTime;  // one frame, one physics step
constexpr int kFoot = 97, kVehicle = 118;

enum class Kind { Wall, Building, Traffic, Soldier, LooseHitBox };

// The player component with every form's ray origin at the world origin looking down +Z (the car
// aims backwards out of its muzzle, so its muzzle faces -Z), muzzles beside it, and one shot
// template per gun group. Shots are counted as children of the shot parent.
class AimFireTest : public ::testing::Test {
 protected:
  // FirstTime must be 1 before any step, since nothing aims while it is 0. Damage 25 and force 7
  // are set only in the robot's weapon record, yet the soldier tests expect the same numbers from
  // the vehicle guns.
  void SetUp() override {
    log::setQuiet(true);
    ProgressStore::install(std::make_unique<MemoryKeyValueBackend>());
    ProgressStore::current().setInt("FirstTime", 1);

    GameObject& root = eng.createObject("Player");
    gm = &root.addComponent<Kavrex_GameManger>();
    gm->playerComponent.player = &eng.createObject("Robot").transform();
    gm->PlayerRayPos = &eng.createObject("PlayerRayPos");
    gm->raytransform = &eng.createObject("DinoRay").transform();
    WeaponEssentials& we = gm->weaponEssentials;
    we.aimColliderLayerMask = Physics::kAllLayers;
    we.debugTransform = &eng.createObject("AimMarker").transform();
    we.PlayerWeaponEssentials.range = 50;
    we.PlayerWeaponEssentials.machineGunDamage = 25;
    we.PlayerWeaponEssentials.machineGunForce = 7;
    we.carWeaponEssentials.range = 50;
    bullets = &eng.createObject("Bullets");
    gm->gameEssentials.Bullets = bullets;
    gm->gameEssentials.EnemyblastParticle = &eng.createObject("EnemyBlast");
    gm->gameEssentials.soulblastParticle = &eng.createObject("SoulBlast");

    footShot = &template_("FootShot");
    carShot = &template_("CarShot");
    bikeShot = &template_("BikeShot");
    // With two templates and the index at 1, a shot copied from entry 0 would carry the wrong name
    // and show that currentProjectile was ignored.
    we.PlayerWeaponEssentials.projectiles = {&template_("UnusedShot"), footShot};
    we.PlayerWeaponEssentials.currentProjectile = 1;
    we.carWeaponEssentials.projectiles = {carShot};
    we.bikeWeaponEssentials.projectiles = {bikeShot};
    we.PlayerWeaponEssentials.spawnPosition = {&muzzle({-1, 1, 0}), &muzzle({1, 1, 0})};
    // One muzzle pair for each RoboId from 0 to 2, each wider than the last: robot 2 gets x = -4
    // and 4. The distinct places let a test tell which record was used.
    for (int robot = 0; robot < 3; ++robot)
      we.dinoWeaponEssentials.push_back(
          {{&muzzle({-2.f - robot, 3, 0}), &muzzle({2.f + robot, 3, 0})}});
    we.bikeWeaponEssentials.spawnPosition = {&muzzle({-0.5f, 0.5f, 0}), &muzzle({0.5f, 0.5f, 0})};
    we.bikeWeaponEssentials.rayTransform = &eng.createObject("BikeRay").transform();
    for (float x : {0.f, 0.3f}) {
      Transform& m = muzzle({x, 0.8f, 0});
      m.setEulerAngles({0, 180, 0});
      we.carWeaponEssentials.spawnPosition.push_back(&m);
    }
  }
  void TearDown() override {
    input().releaseAll();
    log::setQuiet(false);
  }

  // A fresh rig in the same engine, for tables of cases.
  void rebuild() {
    // Releasing the keys first keeps a held trigger out of the next case, and the zero-time frame
    // lets the destroys go through before SetUp builds again. Pointers into the old scene are dead
    // afterwards, so each case must fetch its targets and muzzles anew.
    TearDown();
    for (Transform* r : std::vector<Transform*>(eng.roots())) eng.destroy(r->gameObject());
    eng.frame(0);
    SetUp();
  }
  Input& input() { return eng.input(); }
  GameObject& template_(const std::string& name) {
    GameObject& g = eng.createObject(name);
    g.setActive(false);
    return g;
  }
  Transform& muzzle(Vec3 at) {
    GameObject& g = eng.createObject("Muzzle");
    g.transform().setPosition(at);
    return g.transform();
  }

  // The box is 6 by 6 by 1 around the Z axis, so a ray from the origin along +Z meets its near
  // face at z - 0.5, which is 19.5 at the default distance.
  GameObject& target(Kind kind, float z = 20, std::string name = "Target") {
    GameObject& g = eng.createObject(std::move(name));
    g.transform().setPosition({0, 0, z});
    g.addComponent<BoxCollider>().setSize({6, 6, 1});
    switch (kind) {
      case Kind::Building:
        g.addComponent<Kavrex_BuldingConfig>();
        break;
      case Kind::Traffic:
        g.addComponent<Kavrex_TrafficConfig>().Currenthealth = 1000;
        break;
      case Kind::Soldier: {
        auto& health = g.addComponent<SoldierHealth>();
        g.addComponent<HitBox>().health = &health;
        break;
      }
      case Kind::LooseHitBox:
        g.addComponent<HitBox>();
        break;
      case Kind::Wall:
        break;
    }
    return g;
  }

  // Fire keys change at the frame's input step; a frame of no time applies them.
  void hold(int key, bool held = true) {
    input().setKey(key, held);
    eng.frame(0);
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) eng.frame(kStep);
  }
  int shots() const { return bullets->transform().childCount(); }
  // The held steps (1-based) on which shots went out.
  std::vector<int> shotSteps(int steps) {
    // A step that sends two copies is listed once. Steps are numbered from the start of this call,
    // not from the gun's counter: with the counter at 10, a shot due at 14 is reported as step 4.
    std::vector<int> out;
    for (int s = 1; s <= steps; ++s) {
      const int before = shots();
      step();
      if (shots() > before) out.push_back(s);
    }
    return out;
  }
  // Health of whatever the gun damaged: buildings and traffic, or a soldier.
  static float health(GameObject& g) {
    if (auto* b = g.getComponent<Kavrex_BuldingConfig>()) return b->Currenthealth;
    if (auto* t = g.getComponent<Kavrex_TrafficConfig>()) return t->Currenthealth;
    if (auto* s = g.getComponent<SoldierHealth>()) return s->health;
    return 0;
  }
  // Makes a hit without casting a ray, so range, fire key and cadence play no part. The point lies
  // half a unit before the centre, on the near face of an unturned target; rotation is not taken
  // into account.
  static RaycastHit hitOn(GameObject& g) {
    RaycastHit h;
    h.collider = g.getComponent<BoxCollider>();
    h.point = g.transform().position() - Vec3{0, 0, 0.5f};
    return h;
  }
  PlayerWeaponEssentials& pw() { return gm->weaponEssentials.PlayerWeaponEssentials; }
  CarWeaponEssentials& cw() { return gm->weaponEssentials.carWeaponEssentials; }

  Engine eng;
  Kavrex_GameManger* gm = nullptr;
  GameObject* bullets = nullptr;
  GameObject* footShot = nullptr;
  GameObject* carShot = nullptr;
  GameObject* bikeShot = nullptr;
};

// A gun fires when its counter reaches a multiple of 7 on foot or 10 in a vehicle, so the first
// shot comes after a full interval. Over 30 steps the robot and the dinosaur each send 4 x 2 = 8
// copies, the car 3 x 1 = 3 and the bike 3 x 2 = 6.
TEST_F(AimFireTest, EachFormFiresOnItsCadenceWhileFireIsHeld) {
  struct Case {
    Controler form;
    int key;
    std::vector<int> steps;
    int perShot;
  };
  for (const Case& c : {Case{Controler::player, kFoot, {7, 14, 21, 28}, 2},
                        Case{Controler::dino, kFoot, {7, 14, 21, 28}, 2},
                        Case{Controler::car, kVehicle, {10, 20, 30}, 1},
                        Case{Controler::bike, kVehicle, {10, 20, 30}, 2}}) {
    rebuild();
    target(Kind::Wall);
    gm->Controler = c.form;
    hold(c.key);
    EXPECT_EQ(shotSteps(30), c.steps) << static_cast<int>(c.form);
    EXPECT_EQ(shots(), static_cast<int>(c.steps.size()) * c.perShot) << static_cast<int>(c.form);
  }
}

// Releasing the key stops the counter but does not clear it. Ten held steps leave it at 10, five
// released steps add nothing, and the next burst counts 11, 12, 13, 14 and fires on its fourth
// step.
TEST_F(AimFireTest, ANewBurstCarriesOnFromWhereTheLastStopped) {
  target(Kind::Wall);
  gm->Controler = Controler::player;
  hold(kFoot);
  EXPECT_EQ(shotSteps(10), std::vector<int>{7});
  hold(kFoot, false);
  EXPECT_EQ(shotSteps(5), std::vector<int>{});
  EXPECT_EQ(pw().count, 10);
  EXPECT_FALSE(pw().aim);
  hold(kFoot);
  EXPECT_EQ(shotSteps(7), std::vector<int>{4});
  EXPECT_TRUE(pw().aim);
}

// Twelve steps against an inactive wall are longer than either interval, yet both counters stay at
// 0. The first shot therefore comes a full 7 or 10 steps after the wall is back.
TEST_F(AimFireTest, StepsWhoseRayHitsNothingDoNotCount) {
  GameObject& wall = target(Kind::Wall);
  wall.setActive(false);
  struct Case {
    Controler form;
    int key;
    int cadence;
  };
  for (Case c : {Case{Controler::player, kFoot, 7}, Case{Controler::car, kVehicle, 10}}) {
    gm->Controler = c.form;
    wall.setActive(false);
    hold(c.key);
    EXPECT_EQ(shotSteps(12), std::vector<int>{}) << static_cast<int>(c.form);
    EXPECT_EQ(pw().count + cw().count, 0) << static_cast<int>(c.form);
    wall.setActive(true);
    EXPECT_EQ(shotSteps(c.cadence), std::vector<int>{c.cadence}) << static_cast<int>(c.form);
    hold(c.key, false);
    pw().count = cw().count = 0;
  }
}

// Both keys stay down, so only the form decides which counter runs. Foot: 5 steps as robot, 3 as
// dinosaur (to 8), 7 as robot (to 15). Vehicle: 6 steps as car, 5 as bike (to 11). Switching form
// neither resets a counter nor advances the other group's.
TEST_F(AimFireTest, RobotAndDinosaurShareOneCounterAndCarAndBikeAnother) {
  target(Kind::Wall);
  input().setKey(kFoot, true);
  hold(kVehicle);
  gm->CheckControler(1);
  EXPECT_EQ(shotSteps(5), std::vector<int>{});
  gm->CheckControler(3);
  EXPECT_EQ(shotSteps(3), std::vector<int>{2});  // foot count 7
  gm->CheckControler(2);
  EXPECT_EQ(shotSteps(6), std::vector<int>{});
  gm->CheckControler(4);
  EXPECT_EQ(shotSteps(5), std::vector<int>{4});  // vehicle count 10
  gm->CheckControler(1);
  EXPECT_EQ(shotSteps(7), std::vector<int>{6});  // foot count 8 after the dinosaur, on to 14
  EXPECT_EQ(pw().count, 15);
  EXPECT_EQ(cw().count, 11);
}

// CArShoot(true) works like a held vehicle key until CArShoot(false). Ten steps make one vehicle
// interval and also pass the foot interval of 7, so a wrong input that reached any gun would show
// up as copies.
TEST_F(AimFireTest, EachGroupFiresOnlyFromItsOwnInput) {
  target(Kind::Wall);
  struct Case {
    Controler form;
    int key;  // -1: none held
    bool vehicleButton;
    int copiesIn10Steps;
  };
  for (Case c :
       {Case{Controler::car, -1, true, 1}, Case{Controler::bike, -1, true, 2},
        Case{Controler::car, kFoot, false, 0}, Case{Controler::bike, kFoot, false, 0},
        Case{Controler::player, kVehicle, true, 0}, Case{Controler::dino, kVehicle, true, 0}}) {
    pw().count = cw().count = 0;
    const int before = shots();
    gm->Controler = c.form;
    gm->CArShoot(c.vehicleButton);
    if (c.key >= 0) hold(c.key);
    step(10);
    EXPECT_EQ(shots() - before, c.copiesIn10Steps) << static_cast<int>(c.form) << " key " << c.key;
    if (c.key >= 0) hold(c.key, false);
    gm->CArShoot(false);
  }
}

// Each block is tried with both fire keys down. Twelve steps per form exceed both intervals, so a
// gun that still aimed would leave a shot, a count or the aim flag behind.
TEST_F(AimFireTest, NothingAimsBeforeTheTutorialStartedAfterTheWinOrWithoutABody) {
  struct Case {
    const char* what;
    void (*apply)(Kavrex_GameManger&);
  };
  for (Case c : {Case{"FirstTime 0",
                      [](Kavrex_GameManger&) { ProgressStore::current().setInt("FirstTime", 0); }},
                 Case{"won", [](Kavrex_GameManger& p) { p.gameEssentials.gameWin = true; }},
                 Case{"no body",
                      [](Kavrex_GameManger& p) {
                        p.playerComponent.player->gameObject().engine().destroy(
                            p.playerComponent.player->gameObject());
                      }},
                 Case{"no form", [](Kavrex_GameManger& p) { p.Controler = Controler{}; }}}) {
    rebuild();
    target(Kind::Wall);
    gm->Controler = Controler::player;
    c.apply(*gm);
    input().setKey(kFoot, true);
    hold(kVehicle);
    for (int form : {0, 1, 2, 3, 4}) {
      // Compared as text, since comparing the char pointers would test addresses. The form has to
      // stay at zero in that one case; the others go through 0 to 4.
      if (std::string(c.what) != "no form") gm->Controler = static_cast<Controler>(form);
      step(12);
    }
    EXPECT_EQ(shots(), 0) << c.what;
    EXPECT_EQ(pw().count + cw().count, 0) << c.what;
    EXPECT_FALSE(pw().aim) << c.what;
  }
}

// The flag is written on steps with a hit and left alone on the rest. Held with a hit gives true,
// released with a miss keeps true, released with a hit gives false. The counter stays at 1 because
// no later step has both key and hit.
TEST_F(AimFireTest, AimFlagFollowsTheFireKeyOnlyWhileTheRayHits) {
  GameObject& wall = target(Kind::Wall);
  gm->Controler = Controler::player;
  hold(kFoot);
  step();
  EXPECT_TRUE(pw().aim);
  EXPECT_EQ(gm->hit.gameObject(), &wall);  // the robot keeps its last hit
  wall.setActive(false);
  hold(kFoot, false);
  step();
  EXPECT_TRUE(pw().aim);  // a miss changes nothing
  wall.setActive(true);
  step();
  EXPECT_FALSE(pw().aim);
  EXPECT_EQ(pw().count, 1);
}

// The wall's near face is at 19.5, so range 10 misses and range 30 hits, which shows as a count of
// 1. Swapping the two ranges swaps which form counts. Both forms use the same counter, hence the
// reset before each step.
TEST_F(AimFireTest, TheDinosaurAimsAsFarAsTheCarNotTheRobot) {
  target(Kind::Wall, 20);
  struct Case {
    float robotRange, carRange;
    int dinoCount, robotCount;
  };
  for (Case c : {Case{10, 30, 1, 0}, Case{30, 10, 0, 1}}) {
    pw().range = c.robotRange;
    cw().range = c.carRange;
    hold(kFoot);
    pw().count = 0;
    gm->Controler = Controler::dino;
    step();
    EXPECT_EQ(pw().count, c.dinoCount) << c.robotRange;
    pw().count = 0;
    gm->Controler = Controler::player;
    step();
    EXPECT_EQ(pw().count, c.robotCount) << c.robotRange;
  }
}

// Buildings and traffic lose 10 per shot from either gun, 1000 to 990, and not the
// machineGunDamage of 25 that soldiers take. Neither kind arms the enemy flag.
TEST_F(AimFireTest, EveryGunDamagesBuildingsAndTraffic) {
  struct Case {
    Kind kind;
    Controler form;
  };
  for (Case c : {Case{Kind::Building, Controler::player}, Case{Kind::Building, Controler::dino},
                 Case{Kind::Building, Controler::car}, Case{Kind::Building, Controler::bike},
                 Case{Kind::Traffic, Controler::player}, Case{Kind::Traffic, Controler::car}}) {
    GameObject& t = target(c.kind);
    step();  // the building starts with its own health
    if (auto* b = t.getComponent<Kavrex_BuldingConfig>()) b->Currenthealth = 1000;
    gm->Controler = c.form;
    const bool foot = c.form == Controler::player || c.form == Controler::dino;
    if (foot)
      gm->Shoot(hitOn(t));
    else
      gm->CarGunShoot(hitOn(t));
    EXPECT_FLOAT_EQ(health(t), 990) << static_cast<int>(c.kind) << "/" << static_cast<int>(c.form);
    EXPECT_FALSE(pw().enemy);
    eng.destroy(t);
    step();
  }
}

// A soldier is hurt only if the flag is already set when the shot lands. His health goes 100
// (arms), 75, 75 after the wall cleared the flag and the next hit set it again, then 50. Both guns
// follow this rule through the one flag in PlayerWeaponEssentials.
TEST_F(AimFireTest, AHitBoxArmsTheFlagFirstAndAnyOtherHitDisarmsIt) {
  for (bool vehicle : {false, true}) {
    rebuild();
    gm->Controler = vehicle ? Controler::car : Controler::player;
    auto shoot = [&](GameObject& g) {
      if (vehicle)
        gm->CarGunShoot(hitOn(g));
      else
        gm->Shoot(hitOn(g));
    };
    GameObject& soldier = target(Kind::Soldier, 20, "Soldier");
    GameObject& wall = target(Kind::Wall, 40, "Wall");
    shoot(soldier);
    EXPECT_TRUE(pw().enemy);
    EXPECT_FLOAT_EQ(health(soldier), 100) << "the first shot only arms";
    shoot(soldier);
    EXPECT_FLOAT_EQ(health(soldier), 75);
    EXPECT_FLOAT_EQ(soldier.getComponent<SoldierHealth>()->lastHitForce, 7);
    EXPECT_TRUE(pw().enemy);
    shoot(wall);
    EXPECT_FALSE(pw().enemy);
    shoot(soldier);
    EXPECT_FLOAT_EQ(health(soldier), 75) << "re-armed only";
    shoot(soldier);
    EXPECT_FLOAT_EQ(health(soldier), 50);
  }
}

// An armed flag takes priority over the kind of target, so the first shot at the building only
// clears it and the second takes the 10. Each form ends disarmed, which is why the next soldier
// hit arms again without harm. The building keeps its losses between forms, so its health is read
// afresh.
TEST_F(AimFireTest, WithTheFlagArmedAShotAtABuildingOnlyDisarms) {
  GameObject& soldier = target(Kind::Soldier, 20, "Soldier");
  GameObject& building = target(Kind::Building, 40, "Building");
  step();
  building.getComponent<Kavrex_BuldingConfig>()->Currenthealth = 1000;
  for (Controler form : {Controler::player, Controler::dino, Controler::car, Controler::bike}) {
    gm->Controler = form;
    const bool foot = form == Controler::player || form == Controler::dino;
    auto shoot = [&](GameObject& g) {
      if (foot)
        gm->Shoot(hitOn(g));
      else
        gm->CarGunShoot(hitOn(g));
    };
    shoot(soldier);
    ASSERT_TRUE(pw().enemy);
    const float before = health(building);
    shoot(building);
    EXPECT_FLOAT_EQ(health(building), before) << static_cast<int>(form);
    EXPECT_FALSE(pw().enemy);
    shoot(building);
    EXPECT_FLOAT_EQ(health(building), before - 10) << static_cast<int>(form);
  }
}

// The second hit arrives armed but finds no health to damage. It must neither fail nor disarm, and
// both calls still send projectiles: 2 calls x 2 muzzles = 4.
TEST_F(AimFireTest, AHitBoxWithoutAHealthKeepsTheFlagAndHurtsNobody) {
  GameObject& loose = target(Kind::LooseHitBox);
  gm->Controler = Controler::player;
  gm->Shoot(hitOn(loose));
  gm->Shoot(hitOn(loose));
  EXPECT_TRUE(pw().enemy);
  EXPECT_EQ(shots(), 4);
}

TEST_F(AimFireTest, HitBoxDamagePushesAlongTheHitObjectTurnedByTheMainCamera) {
  GameObject& soldier = target(Kind::Soldier);
  soldier.transform().setEulerAngles({0, 90, 0});  // faces +X
  gm->Controler = Controler::player;
  pw().enemy = true;
  gm->Shoot(hitOn(soldier));
  // No main camera: the soldier's own forward.
  EXPECT_TRUE(approx(soldier.getComponent<SoldierHealth>()->lastHitDirection, Vec3{1, 0, 0}));

  // Only an active object tagged "MainCamera" counts.
  GameObject& off = eng.createObject("OffCamera");
  off.tag = "MainCamera";
  off.setActive(false);
  off.transform().setEulerAngles({0, 45, 0});
  GameObject& rig = eng.createObject("CameraRig");
  rig.transform().setEulerAngles({0, 180, 0});
  GameObject& cam = eng.createObject("Camera", &rig.transform());
  cam.tag = "MainCamera";
  cam.transform().setEulerAngles({0, 90, 0});
  // The yaws add up: the soldier's 90 and the camera's 90 make 180, which is -Z. The inactive
  // camera would give 135, and counting the rig's 180 as well would end at 360, which is +Z.
  gm->Shoot(hitOn(soldier));
  EXPECT_TRUE(approx(soldier.getComponent<SoldierHealth>()->lastHitDirection, Vec3{0, 0, -1}));
}

// The camera found on one hit is kept; each case changes the scene between two hits so that
// another object (or none) is the first active one tagged "MainCamera", and the next hit must
// turn by that one.
TEST_F(AimFireTest, TheMainCameraIsLookedUpAgainWhenTheSceneChangesBetweenHits) {
  struct Case {
    const char* name;
    // Changes the scene; returns the camera the next hit must turn by (nullptr: none).
    std::function<GameObject*(Engine&, std::vector<GameObject*>&)> change;
  };
  // cams: [0] "Early" (tagged, inactive, before the rest), [1] "Holder" (inactive, holds
  // [2] "Held", tagged), [3] "Rig" holding [4] "Found" (tagged: what the first hit finds),
  // [5] "Plain" (active, untagged, first of all), [6] "Late" (tagged, after Found).
  const Case cases[] = {
      {"an earlier camera activated",
       [](Engine&, auto& c) { c[0]->setActive(true); return c[0]; }},
      {"an earlier holder activated", [](Engine&, auto& c) { c[1]->setActive(true); return c[2]; }},
      {"the found one deactivated", [](Engine&, auto& c) { c[4]->setActive(false); return c[6]; }},
      {"its parent deactivated", [](Engine&, auto& c) { c[3]->setActive(false); return c[6]; }},
      {"the found one retagged",
       [](Engine&, auto& c) { c[4]->tag = "Untagged"; return c[6]; }},
      {"an earlier object tagged",
       [](Engine&, auto& c) { c[5]->tag = "MainCamera"; return c[5]; }},
      {"the found one destroyed", [](Engine& e, auto& c) { e.destroy(*c[4]); return c[6]; }},
      {"its parent destroyed", [](Engine& e, auto& c) { e.destroy(*c[3]); return c[6]; }},
      {"the found one moved under an inactive holder",
       [](Engine&, auto& c) { c[4]->transform().setParent(&c[1]->transform()); return c[6]; }},
      {"an earlier held one moved out to an active rig",
       [](Engine&, auto& c) {
         c[2]->transform().setParent(&c[3]->transform());
         // Puts Held ahead of Found under the rig, making it the first active match in scene
         // order.
         c[2]->transform().setSiblingIndex(0);
         return c[2];
       }},
      {"the last one retagged and the found one destroyed, a copy of it made",
       [](Engine& e, auto& c) {
         // With Late untagged and the original destroyed, the copy is the only active tagged
         // camera left. It gets its own yaw because with the original's 60 a stale lookup would
         // give the same push and go unnoticed.
         c[6]->tag = "Untagged";
         GameObject& copy = e.instantiate(*c[4]);
         copy.transform().setEulerAngles({0, 150, 0});
         e.destroy(*c[4]);
         return &copy;
       }},
      {"every camera untagged", [](Engine&, auto& c) {
         for (GameObject* g : c) g->tag = "Untagged";
         return static_cast<GameObject*>(nullptr);
       }},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    rebuild();
    GameObject& soldier = target(Kind::Soldier);
    soldier.transform().setEulerAngles({0, 90, 0});
    gm->Controler = Controler::player;
    pw().enemy = true;
    std::vector<GameObject*> cams;
    GameObject& plain = eng.createObject("Plain");
    GameObject& early = eng.createObject("Early");
    early.tag = "MainCamera";
    early.setActive(false);
    GameObject& holder = eng.createObject("Holder");
    holder.setActive(false);
    GameObject& held = eng.createObject("Held", &holder.transform());
    held.tag = "MainCamera";
    GameObject& rig = eng.createObject("Rig");
    GameObject& found = eng.createObject("Found", &rig.transform());
    found.tag = "MainCamera";
    GameObject& late = eng.createObject("Late");
    late.tag = "MainCamera";
    cams = {&early, &holder, &held, &rig, &found, &plain, &late};
    // The tagged cameras differ in yaw, so the push tells which one was used: with the soldier at
    // 90, Found at 60 gives 150 and Late at 100 gives 190. The values follow the order of cams,
    // not the order of creation.
    const float yaws[] = {20, 0, 40, 0, 60, 80, 100};
    for (size_t i = 0; i < cams.size(); ++i) cams[i]->transform().setEulerAngles({0, yaws[i], 0});

    // Refilling the health keeps repeated hits from wearing the soldier down. Clearing the
    // direction makes a hit that recorded nothing return zero instead of the previous answer.
    auto direction = [&] {
      auto* health = soldier.getComponent<SoldierHealth>();
      health->health = 100;
      health->lastHitDirection = {};
      gm->Shoot(hitOn(soldier));
      return health->lastHitDirection;
    };
    const Vec3 forward = soldier.transform().forward();
    ASSERT_TRUE(approx(direction(), found.transform().rotation() * forward));
    GameObject* expected = tc.change(eng, cams);
    // Worked out after the change, so a moved or copied camera counts with the rotation it has
    // now. The first check runs while destroys are still pending.
    const Vec3 want = expected ? expected->transform().rotation() * forward : forward;
    EXPECT_TRUE(approx(direction(), want));
    eng.frame(0);  // and once the destroys have gone through
    EXPECT_TRUE(approx(direction(), want));
  }
}

// The hit point is at z 19.5 and the soldier at 20, which tells the two marker places apart.
// Objects go back to the origin between shots, so a later match proves that the latest shot moved
// them.
TEST_F(AimFireTest, ShotsMarkTheAimPointAndTheEnemyEffects) {
  GameObject& soldier = target(Kind::Soldier);
  soldier.transform().setPosition({1, 2, 20});
  Transform& marker = *gm->weaponEssentials.debugTransform;
  Transform& enemyBlast = gm->gameEssentials.EnemyblastParticle->transform();
  Transform& soulBlast = gm->gameEssentials.soulblastParticle->transform();
  const Vec3 point{1, 2, 19.5f};
  const Vec3 body{1, 2, 20};

  gm->Controler = Controler::player;
  gm->Shoot(hitOn(soldier));
  EXPECT_TRUE(approx(marker.position(), point));
  EXPECT_TRUE(approx(enemyBlast.position(), Vec3{}));
  marker.setPosition({});
  gm->Shoot(hitOn(soldier));  // armed: everything to the soldier
  EXPECT_TRUE(approx(marker.position(), body));
  EXPECT_TRUE(approx(enemyBlast.position(), body));
  EXPECT_TRUE(approx(soulBlast.position(), body));

  enemyBlast.setPosition({});
  soulBlast.setPosition({});
  gm->Controler = Controler::car;
  gm->CarGunShoot(hitOn(soldier));  // still armed: the vehicle guns move only the enemy blast
  EXPECT_TRUE(approx(marker.position(), point));
  EXPECT_TRUE(approx(enemyBlast.position(), body));
  EXPECT_TRUE(approx(soulBlast.position(), Vec3{}));
}

// Robot, dinosaur and bike shots each turn from their own muzzle to the hit point, so a pair
// converges. The car's single shot keeps the identity rotation although its muzzle is turned by
// 180 degrees.
TEST_F(AimFireTest, ProjectilesLeaveTheFormsMuzzlesTowardsTheHit) {
  GameObject& wall = target(Kind::Wall);
  const RaycastHit h = hitOn(wall);
  // New copies are expected at the end of the parent's children. n must not exceed the child
  // count, or the unsigned start index would wrap; the ASSERT on the count comes before the call
  // for that reason.
  auto lastShots = [&](int n) {
    std::vector<Transform*> out;
    const auto& kids = bullets->transform().children();
    for (size_t i = kids.size() - static_cast<size_t>(n); i < kids.size(); ++i)
      out.push_back(kids[i]);
    return out;
  };
  auto facesHit = [&](Transform* t) {
    return approx(t->forward(), (h.point - t->position()).normalized());
  };
  auto isCopyOf = [](Transform* t, GameObject* tmpl) {
    return t->gameObject().name.rfind(tmpl->name, 0) == 0;
  };

  struct Case {
    Controler form;
    int roboId;
    bool vehicle;
    GameObject* tmpl;
    std::vector<Transform*> muzzles;
    bool turned;
  };
  WeaponEssentials& we = gm->weaponEssentials;
  cw().index = 1;
  for (const Case& c :
       {Case{Controler::player,
             0,
             false,
             footShot,
             {we.PlayerWeaponEssentials.spawnPosition[0].get(),
              we.PlayerWeaponEssentials.spawnPosition[1].get()},
             true},
        Case{Controler::dino,
             2,
             false,
             footShot,
             {we.dinoWeaponEssentials[2].spawnPosition[0].get(),
              we.dinoWeaponEssentials[2].spawnPosition[1].get()},
             true},
        Case{Controler::bike,
             0,
             true,
             bikeShot,
             {we.bikeWeaponEssentials.spawnPosition[0].get(),
              we.bikeWeaponEssentials.spawnPosition[1].get()},
             true},
        Case{Controler::car, 0, true, carShot, {cw().spawnPosition[1].get()}, false}}) {
    gm->Controler = c.form;
    gm->RoboId = c.roboId;
    // Set again for each case, because a vehicle shot clears it and the following case would start
    // from false.
    pw().Rocket = true;
    const int before = shots();
    if (c.vehicle)
      gm->CarGunShoot(h);
    else
      gm->Shoot(h);
    const int n = static_cast<int>(c.muzzles.size());
    ASSERT_EQ(shots() - before, n) << static_cast<int>(c.form);
    std::vector<Transform*> made = lastShots(n);
    for (int i = 0; i < n; ++i) {
      EXPECT_TRUE(isCopyOf(made[i], c.tmpl)) << made[i]->gameObject().name;
      EXPECT_TRUE(made[i]->gameObject().activeSelf());
      EXPECT_TRUE(approx(made[i]->position(), c.muzzles[i]->position()))
          << static_cast<int>(c.form);
      if (c.turned)
        EXPECT_TRUE(facesHit(made[i])) << static_cast<int>(c.form);
      else
        EXPECT_TRUE(approx(made[i]->rotation(), Quat{})) << static_cast<int>(c.form);
    }
    EXPECT_EQ(pw().Rocket, !c.vehicle);  // vehicle guns clear the missile flag
  }
  // Any other form sends nothing, from either gun.
  gm->Controler = Controler{};
  const int before = shots();
  gm->Shoot(h);
  gm->CarGunShoot(h);
  EXPECT_EQ(shots(), before);
}

// There are three dinosaur records and two car muzzles, so RoboId 7 and index 5 lie past the end.
// The car's ray needs that muzzle too, so even 20 held steps, two full intervals, leave its
// counter at 0.
TEST_F(AimFireTest, BadIndexesInTheSceneSendNothingRatherThanFail) {
  GameObject& wall = target(Kind::Wall);
  gm->Controler = Controler::dino;
  gm->RoboId = 7;  // no muzzle record for it
  gm->Shoot(hitOn(wall));
  gm->Controler = Controler::car;
  cw().index = 5;
  gm->CarGunShoot(hitOn(wall));
  hold(kVehicle);
  step(20);  // the car's ray has no muzzle to start from
  EXPECT_EQ(shots(), 0);
  EXPECT_EQ(cw().count, 0);
}

}  // namespace
