/*
 * Sends signed changes through Health::ChangeHealth and checks what the player would see: text,
 * bar, damage effects and the steps of dying. The form in rig.gm->Controler decides which effect
 * shows and what a death does: robot and car deaths bring on replacements, cameras and explosions,
 * and of the forms only the robot's fails the level. A dying Health loses its object by the next
 * frame, while the fail panel comes about two seconds later, so the tests run frames between those
 * checks.
 */
#include "world/Health.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "world/WorldRig.h"

using namespace engine;

namespace {

// The player's health wired as a scene wires it: text and bar (the bar's parent is the whole
// bar), the two damage effects, both replacements and death cameras, and an explosion template.
struct HealthTest : ::testing::Test {
  // The engine comes first because every later member is made from it, some through hiddenObject
  // in their initializers.
  Engine eng;
  WorldRig rig{eng};
  Toolkit_GameplayManager& gpm = rig.gameplay(false);
  GameObject& failPanel = hiddenObject("FailPanel");
  GameObject& controls = eng.createObject("PlayerControls");
  GameObject& carControls = eng.createObject("CarControls");
  GameObject& robot = eng.createObject("Robot");
  GameObject& car = eng.createObject("Car");
  GameObject& bike = eng.createObject("Bike");
  GameObject& bikeCamera = eng.createObject("BikeCamera", &bike.transform());
  GameObject& dino = eng.createObject("Dino");
  GameObject& bar = eng.createObject("HealthBar");
  Image& fill = eng.createObject("Fill", &bar.transform()).addComponent<Image>();
  Text& text = eng.createObject("HealthText").addComponent<Text>();
  GameObject& effect = hiddenObject("DamageEffect");
  GameObject& effect2 = hiddenObject("DamageEffect2");
  GameObject& body = hiddenObject("Body");
  GameObject& wreck = hiddenObject("Wreck");
  GameObject& boom = hiddenObject("Boom");
  GameObject& deathCam = hiddenObject("DeathCam");
  GameObject& deathCamCar = hiddenObject("DeathCamCar");
  GameObject& camPoint = eng.createObject("CamPoint");
  GameObject& camPointCar = eng.createObject("CamPointCar");
  GameObject& holder = eng.createObject("PlayerHealth");
  Health& health = holder.addComponent<Health>();
  // Turns empty once the component is destroyed. Tests ask this after a death, since the plain
  // reference health is then no longer valid to read.
  Ref<Health> healthRef{health};

  // Starts the object switched off, so finding it active later proves that something showed it.
  GameObject& hiddenObject(const char* name) {
    GameObject& g = eng.createObject(name);
    g.setActive(false);
    return g;
  }

  void SetUp() override {
    log::setQuiet(true);
    Kavrex_GameManger& p = *rig.gm;
    p.playerComponent.player = &robot.transform();
    p.playerComponent.playerControls = &controls;
    p.carComponent.playerCar = &car.transform();
    p.carComponent.carControls = &carControls;
    p.bikeComponent.bike = &bike.transform();
    p.bikeComponent.bikeCamera = &bikeCamera;
    p.dinoComponent.Dino = &dino.transform();
    p.Controler = Controler::player;
    gpm.gameplayManager_FailPanel = &failPanel;
    // Robot, car and camera points all stand in different places, so a position check tells which
    // one was copied.
    robot.transform().setPosition({3, 2, 5});
    robot.transform().setEulerAngles({0, 90, 0});
    car.transform().setPosition({-4, 1.5f, 2});
    camPoint.transform().setPosition({1, 8, 1});
    camPointCar.transform().setPosition({-1, 9, -1});
    health.healthtext = &text;
    health.healthImage = &fill;
    health.damageEffect = &effect;
    health.damageEffect2 = &effect2;
    health.replaceWhenDead = true;
    health.deadreplacement1 = &body;
    health.deadreplacement1car = &wreck;
    health.makeExplosion = true;
    health.explosion = &boom;
    health.isPlayer = true;
    health.deathCam = &deathCam;
    health.deathcamtransform = &camPoint.transform();
    health.deathCamcar = &deathCamCar;
    health.deathcamtransformcar = &camPointCar.transform();
    // Run after the wiring, so text and bar are in place by the first frame and already show full
    // health when a test begins.
    eng.frame(1.f / 60);
  }
  void TearDown() override { log::setQuiet(false); }

  // Counts root objects whose names begin with "Boom", leaving out the template itself. A copy
  // placed under a parent would not be counted.
  int explosions() const {
    int n = 0;
    for (const Transform* r : eng.roots())
      if (&r->gameObject() != &boom && r->gameObject().name.rfind("Boom", 0) == 0) ++n;
    return n;
  }
};

TEST_F(HealthTest, StartsFullAndPublishesItself) {
  EXPECT_EQ(Health::instance.get(), &health);
  EXPECT_FLOAT_EQ(health.currentHealth, 100);
  EXPECT_EQ(text.text, "100%");
  EXPECT_FLOAT_EQ(fill.fillAmount(), 1);
}

TEST_F(HealthTest, ChangesShowAsTextAndBarBeforeTheClamp) {
  // The text shows the value before the clamp, the bar stays between 0 and 1: 100 - 20 + 50 reads
  // "130%" with a full bar, and health then settles at 100. With canDie off, 100 - 110 stays at
  // -10.
  struct Case {
    const char* name;
    bool canDie;
    std::vector<float> changes;
    const char* text;
    float fill;
    float health;
  } cases[] = {
      {"a 25-point bullet", true, {-25}, "75%", 0.75f, 75},
      {"truncated toward zero", true, {-0.6f}, "99%", 0.994f, 99.4f},
      {"a heal past the maximum shows high, then clamps", true, {-20, 50}, "130%", 1, 100},
      {"cannot die: below zero, shown negative", false, {-110}, "-10%", 0, -10},
      {"cannot die: truncated toward zero below it", false, {-100.7f}, "0%", 0, -0.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One Health serves all the cases, so its value is set back by hand each time.
    health.currentHealth = 100;
    health.canDie = c.canDie;
    for (float d : c.changes) health.ChangeHealth(d);
    EXPECT_EQ(text.text, c.text);
    EXPECT_NEAR(fill.fillAmount(), c.fill, 1e-4f);
    EXPECT_NEAR(health.currentHealth, c.health, 1e-4f);
    EXPECT_FALSE(health.dead);
    EXPECT_FALSE(failPanel.activeSelf());
  }
  eng.frame(1.f / 60);
  EXPECT_TRUE(healthRef);  // nothing died
}

TEST_F(HealthTest, DamageEffectFollowsTheForm) {
  struct Case {
    Controler form;
    bool robotEffect, vehicleEffect;
    bool underBikeCamera;
  } cases[] = {
      {Controler::dino, false, false, false},
      {Controler::player, true, false, false},
      {Controler::car, false, true, false},
      {Controler::bike, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.form));
    // Cleared for each form, so an effect left on by the previous case cannot pass for this one's.
    effect.setActive(false);
    effect2.setActive(false);
    rig.gm->Controler = c.form;
    health.ChangeHealth(+1);  // a heal shows it too
    EXPECT_EQ(effect.activeSelf(), c.robotEffect);
    EXPECT_EQ(effect2.activeSelf(), c.vehicleEffect);
    EXPECT_EQ(effect2.transform().parent() == &bikeCamera.transform(), c.underBikeCamera);
  }
}

TEST_F(HealthTest, RobotDeathAtExactlyZeroFailsTheLevelOnce) {
  health.ChangeHealth(-60);
  // 100 - 60 - 40 lands on exactly 0, which already counts as dead.
  health.ChangeHealth(-40);
  EXPECT_TRUE(health.dead);
  // Only the fill image is handed to Health, so the whole bar has to be reached through the fill's
  // parent.
  EXPECT_FALSE(bar.activeSelf());
  EXPECT_FALSE(controls.activeSelf());
  EXPECT_FALSE(carControls.activeSelf());
  EXPECT_TRUE(body.activeSelf());
  // The replacement stands 1.258 below the robot, at a height of 0.742, and keeps its yaw of 90.
  EXPECT_NEAR(distance(body.transform().position(), Vec3{3, 2 - 1.258f, 5}), 0, 1e-4f);
  EXPECT_NEAR(body.transform().eulerAngles().y, 90, 1e-3f);
  EXPECT_FALSE(wreck.activeSelf());
  EXPECT_TRUE(deathCam.activeSelf());
  EXPECT_NEAR(distance(deathCam.transform().position(), Vec3{1, 8, 1}), 0, 1e-4f);
  // The camera point is switched off once the death camera has taken its position.
  EXPECT_FALSE(camPoint.activeSelf());
  EXPECT_FALSE(deathCamCar.activeSelf());
  EXPECT_EQ(explosions(), 1);
  // Bullets still in the air in the same frame: no second death.
  health.ChangeHealth(-10);
  EXPECT_EQ(explosions(), 1);

  eng.frame(1.f / 60);
  EXPECT_FALSE(healthRef);  // its object is gone
  EXPECT_FALSE(Health::instance);
  // The late hit was still subtracted, 0 - 10, though it caused no second death. The value is read
  // through the class, so it outlasts the component.
  EXPECT_FLOAT_EQ(Health::lastHealth(), -10);
  EXPECT_FALSE(failPanel.activeSelf());
  // The delay has to run on without the Health object, which is already gone.
  rig.run(2.1f);
  EXPECT_TRUE(failPanel.activeSelf());
}

TEST_F(HealthTest, CarDeathShowsTheWreckAndCarCameraButTheLevelGoesOn) {
  rig.gm->Controler = Controler::car;
  health.ChangeHealth(-100);
  EXPECT_TRUE(health.dead);
  EXPECT_TRUE(wreck.activeSelf());
  // The wreck takes the car's place with the same drop: 1.5 - 1.258 = 0.242.
  EXPECT_NEAR(distance(wreck.transform().position(), Vec3{-4, 1.5f - 1.258f, 2}), 0, 1e-4f);
  EXPECT_FALSE(body.activeSelf());
  EXPECT_TRUE(deathCamCar.activeSelf());
  EXPECT_NEAR(distance(deathCamCar.transform().position(), Vec3{-1, 9, -1}), 0, 1e-4f);
  EXPECT_FALSE(camPointCar.activeSelf());
  EXPECT_FALSE(deathCam.activeSelf());
  EXPECT_TRUE(bar.activeSelf());
  EXPECT_TRUE(controls.activeSelf());
  EXPECT_TRUE(carControls.activeSelf());
  EXPECT_EQ(explosions(), 1);
  // Longer than the 2.1 seconds after which the robot's death shows the fail panel, so a late
  // failure would be caught.
  rig.run(2.5f);
  EXPECT_FALSE(healthRef);
  EXPECT_FALSE(failPanel.activeSelf());
}

TEST_F(HealthTest, DinoAndBikeDeathsOnlyRemoveTheObject) {
  for (Controler form : {Controler::dino, Controler::bike}) {
    SCOPED_TRACE(static_cast<int>(form));
    // Each round needs a fresh Health, since the one before was destroyed by its death.
    GameObject& g = eng.createObject("PlayerHealth2");
    Health& h = g.addComponent<Health>();
    Ref<Health> ref(h);
    h.replaceWhenDead = true;
    h.deadreplacement1 = &body;
    h.deadreplacement1car = &wreck;
    h.makeExplosion = true;
    h.explosion = &boom;
    h.isPlayer = true;
    h.deathCam = &deathCam;
    h.deathCamcar = &deathCamCar;
    eng.frame(1.f / 60);
    rig.gm->Controler = form;
    h.ChangeHealth(-150);
    // dead stays false for these forms although the object is removed, so it cannot be used as a
    // general sign of death. Reading h here works because removal waits until after the call.
    EXPECT_FALSE(h.dead);
    rig.run(2.5f);
    EXPECT_FALSE(ref);
    // The fixture's own Health still exists, so an empty instance means the newer one had taken
    // the slot and nothing was put back.
    EXPECT_FALSE(Health::instance);
    EXPECT_FALSE(body.activeSelf());
    EXPECT_FALSE(wreck.activeSelf());
    EXPECT_FALSE(deathCam.activeSelf());
    EXPECT_FALSE(deathCamCar.activeSelf());
    EXPECT_EQ(explosions(), 0);
    EXPECT_FALSE(failPanel.activeSelf());
  }
}

TEST_F(HealthTest, MissingOptionalPartsAreSkipped) {
  health.healthtext = nullptr;
  health.healthImage = nullptr;
  health.damageEffect = nullptr;
  // The replacement, explosion and camera objects stay assigned, so these flags alone must hold
  // them back.
  health.replaceWhenDead = false;
  health.makeExplosion = false;
  health.isPlayer = false;
  health.ChangeHealth(-100);
  EXPECT_TRUE(health.dead);
  EXPECT_FALSE(body.activeSelf());
  EXPECT_FALSE(deathCam.activeSelf());
  EXPECT_TRUE(camPoint.activeSelf());
  EXPECT_EQ(explosions(), 0);
  rig.run(2.1f);
  // The form is still the robot, so the level fails even with the optional parts gone.
  EXPECT_TRUE(failPanel.activeSelf());
}

}  // namespace
