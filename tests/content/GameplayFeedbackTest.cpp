// The fight as the player sees and hears it, driven by the reports the fighting code makes.
#include "content/gameplay/GameplayFeedback.h"

#include <gtest/gtest.h>

#include <cmath>

#include "content/SceneBuilder.h"
#include "kits/CombatFeedback.h"
#include "kits/HitBox.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"

using namespace engine;
using content::gameplay::GameplayFeedback;

namespace {

// Each test hands reports straight to the feedback object, runs a frame, then reads the result
// from what is active under it and from the counts of clips played. SetUp never places the camera,
// so it stays at the origin looking along +z, and a point with x and y of 0 lands on the middle of
// the screen, 640, 360.
class GameplayFeedbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& cam = eng.createObject("Camera");
    cam.tag = "MainCamera";
    cam.addComponent<Camera>();
    camera = &cam.transform();
    content::SceneBuilder b(eng);
    GameObject& hud = eng.createObject("Hud");
    fb = &content::gameplay::buildFeedback(b, hud);
    eng.frame(1.f / 60);
  }
  void frame() { eng.frame(1.f / 60); }
  // A path that finds nothing counts as not shown, just like an object that is inactive or sits
  // under an inactive parent.
  bool shown(const char* path) const {
    const Transform* t = fb->transform().find(path);
    return t && t->gameObject().activeInHierarchy();
  }
  // A running total for this test's engine, so callers either take a count beforehand and compare,
  // or reckon with every play since SetUp.
  int played(const char* clip) { return eng.service<AudioSystem>().recorder().count(clip); }

  // Holds the objects the two pointers below refer to; they are null until SetUp fills them.
  Engine eng;
  Transform* camera = nullptr;
  GameplayFeedback* fb = nullptr;
};

TEST_F(GameplayFeedbackTest, TheCrosshairSitsWhereTheAimRayEndsAndTurnsRedOnATarget) {
  ASSERT_EQ(CombatFeedback::current(), fb);
  struct Case {
    const char* name;
    Vec3 point;
    AimTarget target;
    bool red;
    float x;  // on a 1280 x 720 screen; y stays on the middle line
  };
  const Case cases[] = {
      {"ground ahead", {0, 0, 20}, AimTarget::Ground, false, 640},
      {"a soldier", {0, 0, 20}, AimTarget::Soldier, true, 640},
      {"a building off to the right", {5, 0, 20}, AimTarget::Building, true, -1},
      {"traffic", {0, 0, 30}, AimTarget::Traffic, true, 640},
      {"nothing in range", {0, 0, 60}, AimTarget::Nothing, false, 640},
  };
  for (const Case& c : cases) {
    fb->aimed({{0, 0, 0}, c.point, c.target, nullptr});
    frame();
    EXPECT_TRUE(fb->crosshairShown()) << c.name;
    EXPECT_EQ(fb->crosshairOnTarget(), c.red) << c.name;
    // A negative x stands for no exact column; the case then only asks for a place well right of
    // the middle.
    if (c.x >= 0)
      EXPECT_NEAR(fb->crosshairPoint().x, c.x, 0.5f) << c.name;
    else
      EXPECT_GT(fb->crosshairPoint().x, 700) << c.name << ": right of the middle";
    EXPECT_NEAR(fb->crosshairPoint().y, 360, 0.5f) << c.name;
    EXPECT_TRUE(shown("Crosshair/Tick0")) << c.name;
  }
  // Behind the camera there is no honest place for it.
  fb->aimed({{0, 0, 0}, {0, 0, -10}, AimTarget::Soldier, nullptr});
  frame();
  EXPECT_FALSE(fb->crosshairShown());
  // With no aim reported (a panel stopped the game, the form has no gun) it goes away.
  fb->aimed({{0, 0, 0}, {0, 0, 10}, AimTarget::Soldier, nullptr});
  // This last point lies in front of the camera, so the crosshair can only go because no new aim
  // came for 20 frames, a third of a second.
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_FALSE(fb->crosshairShown());
  EXPECT_FALSE(shown("Crosshair/Tick0"));
}

TEST_F(GameplayFeedbackTest, ShotsAreSeenAndHeardAndOnlyHitsOnTargetsMark) {
  struct Case {
    const char* name;
    ShotReport shot;
    const char* gun;
    const char* impact;  // null: none
    bool marker;
  };
  const Case cases[] = {
      {"robot on a soldier",
       {Weapon::RobotGun, {0, 0, 1}, {0, 0, 20}, AimTarget::Soldier, true},
       "GunRobot",
       "ImpactFlesh",
       true},
      {"car on traffic",
       {Weapon::CarGuns, {0, 0, 1}, {0, 0, 20}, AimTarget::Traffic, true},
       "GunCar",
       "ImpactMetal",
       true},
      {"bike on a building",
       {Weapon::BikeGuns, {0, 0, 1}, {0, 0, 20}, AimTarget::Building, true},
       "GunBike",
       "ImpactConcrete",
       true},
      {"dino on the ground",
       {Weapon::DinoGun, {0, 0, 1}, {0, 0, 20}, AimTarget::Ground, true},
       "GunDino",
       "ImpactGround",
       false},
      {"a soldier's shot",
       {Weapon::SoldierRifle, {0, 0, 30}, {0, 0, 0}, AimTarget::Nothing, false},
       "GunSoldier",
       nullptr,
       false},
  };
  for (const Case& c : cases) {
    // Taken before the shot because the totals carry over from case to case: HitMarker has already
    // grown by one for each earlier hit on a target.
    const int guns = played(c.gun), ticks = played("HitMarker");
    const int impacts = c.impact ? played(c.impact) : 0;
    // The aim is on the ground in every case, so the hit marker has to come from the shot's own
    // target. It is reported afresh each time because the crosshair goes away without it, and Hit0
    // sits under the crosshair.
    fb->aimed({{0, 0, 0}, {0, 0, 20}, AimTarget::Ground, nullptr});
    fb->shotFired(c.shot);
    frame();
    EXPECT_EQ(played(c.gun), guns + 1) << c.name;
    if (c.impact) {
      EXPECT_EQ(played(c.impact), impacts + 1) << c.name;
    }
    EXPECT_EQ(played("HitMarker"), ticks + (c.marker ? 1 : 0)) << c.name;
    EXPECT_EQ(shown("Crosshair/Hit0"), c.marker) << c.name;
    // Every shot has its tracer and flash, and they go out a moment later.
    int tracers = 0, flashes = 0;
    // Empty slots count as 0. Finding exactly one lit also relies on the earlier cases' tracers
    // having gone out.
    for (const auto& t : fb->tracers) tracers += t && t->activeSelf();
    for (const auto& f : fb->flashes) flashes += f && f->activeSelf();
    EXPECT_EQ(tracers, 1) << c.name;
    EXPECT_EQ(flashes, 1) << c.name;
    // A quarter of a second, enough for this shot's marker, tracer and flash to go out before the
    // next case counts its own.
    for (int i = 0; i < 15; ++i) frame();
    EXPECT_FALSE(shown("Crosshair/Hit0")) << c.name;
  }
  int lit = 0;
  for (const auto& t : fb->tracers) lit += t && t->activeSelf();
  EXPECT_EQ(lit, 0) << "tracers are put away";
}

TEST_F(GameplayFeedbackTest, FireOnNothingSaysSoOnceInAWhile) {
  fb->aimed({{0, 0, 0}, {0, 0, 60}, AimTarget::Nothing, nullptr});
  // Ten reports with no frame between them: no game time passes, so they may give only one click.
  for (int i = 0; i < 10; ++i) fb->firedAtNothing({});
  frame();
  EXPECT_TRUE(shown("Crosshair/NothingInRange"));
  EXPECT_EQ(played("NothingInRange"), 1) << "a held trigger is not a rattle of clicks";
  // On a target the cue gives way.
  fb->aimed({{0, 0, 0}, {0, 0, 20}, AimTarget::Soldier, nullptr});
  frame();
  EXPECT_FALSE(shown("Crosshair/NothingInRange"));
}

TEST_F(GameplayFeedbackTest, AHitFlashesAndPointsAtTheShooter) {
  struct Case {
    const char* name;
    Vec3 from;
    bool right, ahead;
  };
  const Case cases[] = {{"from the right", {20, 0, 0}, true, false},
                        {"from the left", {-20, 0, 0}, false, false},
                        {"from ahead", {0, 0, 20}, false, true}};
  for (const Case& c : cases) {
    fb->playerHit(c.from, 5);
    frame();
    EXPECT_TRUE(shown("DamageFlash")) << c.name;
    ASSERT_TRUE(shown("DamagePointer")) << c.name;
    // The rect gives a corner and a size, so half the size is added to compare the pointer's
    // centre with the screen's middle.
    const Rect r = fb->damagePointer->rect;
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    if (c.ahead) {
      EXPECT_NEAR(cx, 640, 1) << c.name;
      EXPECT_LT(cy, 360) << c.name;
    } else {
      EXPECT_EQ(cx > 640, c.right) << c.name;
    }
    // Two thirds of a second, so that a flash seen in the next case belongs to that case's hit.
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_FALSE(shown("DamageFlash")) << c.name << ": it fades";
  }
  // A hit from an unknown shooter points at the last soldier that fired.
  fb->shotFired({Weapon::SoldierRifle, {-15, 0, 0}, {0, 0, 0}, AimTarget::Nothing, false});
  // The shot reported just before came from x = -15, so the pointer has to fall left of the
  // middle.
  fb->playerHit(kUnknownShotOrigin, 5);
  frame();
  ASSERT_TRUE(shown("DamagePointer"));
  EXPECT_LT(fb->damagePointer->rect.x, 640);
  // Three hits from the cases and this one make 4; the soldier's shot in between adds none.
  EXPECT_EQ(played("PlayerHurt"), 4);
}

TEST_F(GameplayFeedbackTest, ExplosionsShakeTheViewByHowNearTheyAreAndAreHeard) {
  fb->explosion({0, 0, 100}, 3, false);
  EXPECT_EQ(fb->shake(), 0) << "too far to feel";
  fb->explosion({0, 0, 10}, 3, true);
  // Read before any frame runs, so this is the shake at full strength, before it starts to fade.
  const float near = fb->shake();
  EXPECT_GT(near, 0.05f);
  // Both blasts are heard, even the one too far off to feel; the collapse sounds only for the one
  // reported with true.
  EXPECT_EQ(played("Explosion"), 2);
  EXPECT_EQ(played("BuildingCollapse"), 1);
  frame();
  const Vec3 shaken = camera->position();
  // The camera rests at the origin, so the length of its position is the shake's offset itself.
  EXPECT_GT(shaken.length(), 0) << "the camera moved";
  frame();
  EXPECT_LT(camera->position().length(), near * 2) << "the shake does not add up frame on frame";
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(fb->shake(), 0);
  EXPECT_NEAR(camera->position().length(), 0, 1e-4f) << "and it leaves the camera where it was";
}

// Needs no feedback object, only a few objects in an engine. The body carries its own HitBox,
// while the wheel carries nothing and is known by the tag on its parent.
TEST(CombatFeedbackTest, AHitIsKnownByWhatItsObjectOrAParentCarries) {
  Engine eng;
  GameObject& soldier = eng.createObject("Soldier");
  GameObject& body = eng.createObject("Body", &soldier.transform());
  body.addComponent<HitBox>();
  GameObject& car = eng.createObject("Car");
  car.tag = "Traffic";
  GameObject& wheel = eng.createObject("Wheel", &car.transform());
  GameObject& tower = eng.createObject("Tower");
  tower.tag = "Building";
  // With neither tag nor hit box it still counts as ground; Nothing is kept for a null object.
  GameObject& ground = eng.createObject("Ground");
  EXPECT_EQ(classifyAimTarget(&body), AimTarget::Soldier);
  EXPECT_EQ(classifyAimTarget(&wheel), AimTarget::Traffic);
  EXPECT_EQ(classifyAimTarget(&tower), AimTarget::Building);
  EXPECT_EQ(classifyAimTarget(&ground), AimTarget::Ground);
  EXPECT_EQ(classifyAimTarget(nullptr), AimTarget::Nothing);
}

}  // namespace
