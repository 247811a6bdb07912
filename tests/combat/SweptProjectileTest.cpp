/*
 * Flies pooled rockets by physics steps of 0.02 s and checks how they sweep ahead for a surface,
 * stop, leave an impact and return their effects. Spawning a rocket also takes its trail and
 * muzzle flash, so template fields must be set before launch(), while velocity is given to the
 * copy afterwards. How a hidden rocket treats its velocity and effects depends on the shooter's
 * rocket flag and the copy's own vehicleControlRocket.
 */
#include "combat/SweptProjectile.h"

#include <gtest/gtest.h>

#include "combat/CombatTestSupport.h"
#include "combat/Kavrex_SimplePool.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using namespace engine;

namespace {

// A wall whose near face is the plane z = 10, and a rocket template without gravity.
struct SweptProjectileTest : CombatTest {
  GameObject& wall = eng.createObject("Wall");
  GameObject& rocket = hidden("Rocket");
  GameObject& trail = hidden("Trail");
  GameObject& impact = hidden("Impact");
  GameObject& muzzle = hidden("Muzzle");
  SweptProjectile& swept = rocket.addComponent<SweptProjectile>();

  void SetUp() override {
    wall.transform().setPosition({0, 0, 11});
    wall.addComponent<BoxCollider>().setSize({20, 20, 2});
    rocket.addComponent<Rigidbody>().setUseGravity(false);
    swept.projectileParticle = &trail;
    swept.impactParticle = &impact;
    swept.muzzleParticle = &muzzle;
    // Applies while the template has no SphereCollider; one test adds a collider and its radius
    // takes over.
    swept.colliderRadius = 0.5f;
  }
  SweptProjectile& launch(Vec3 velocity) {
    GameObject& r = Kavrex_SimplePool::Spawn(rocket, {0, 0, 0}, Quat{});
    // Set after Spawn because it belongs to this flight; the template's body stays at rest.
    r.getComponent<Rigidbody>()->setVelocity(velocity);
    return *r.getComponent<SweptProjectile>();
  }
};

TEST_F(SweptProjectileTest, StopsOffTheSurfaceLeavesItsImpactAndGoesBack) {
  SweptProjectile& p = launch({0, 0, 40});
  GameObject& r = p.gameObject();
  GameObject* flyingTrail = p.spprojectileParticle.get();
  ASSERT_NE(flyingTrail, nullptr);
  EXPECT_EQ(flyingTrail->transform().parent(), &r.transform());
  for (int i = 0; i < 50 && r.activeSelf(); ++i) steps(1);

  ASSERT_FALSE(r.activeSelf());
  // The rocket rests 0.15 off the surface along its normal: 10 - 0.15 = 9.85.
  EXPECT_TRUE(approx(r.transform().position(), {0, 0, 10 - 0.15f}, 1e-3f));
  GameObject* hit = p.spimpactParticle.get();
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit->activeSelf());
  EXPECT_TRUE(approx(hit->transform().position(), {0, 0, 10 - 0.15f}, 1e-3f));
  // The wall's near face points toward -Z, and the impact's up axis is turned to that normal.
  EXPECT_TRUE(approx(hit->transform().up(), {0, 0, -1}, 1e-3f));
  EXPECT_EQ(r.getComponent<Rigidbody>()->velocity(), Vec3::zero());

  steps(1);  // 0.01 s later the impact and the trail go back
  EXPECT_FALSE(hit->activeSelf());
  EXPECT_FALSE(flyingTrail->activeSelf());
  EXPECT_EQ(&Kavrex_SimplePool::Spawn(rocket, {}, Quat{}), &r);
}

TEST_F(SweptProjectileTest, SphereColliderRadiusIsTheSweepRadius) {
  rocket.addComponent<SphereCollider>().setRadius(2);
  // With no offset the rocket stops exactly on the face, so the final position can be compared
  // with 10.5.
  swept.collideOffset = 0;
  wall.transform().setPosition({0, 0, 11.5f});  // face at z = 10.5
  SweptProjectile& p = launch({0, 0, 40});
  GameObject& r = p.gameObject();
  // 0.8 a step: the radius-2 sweep from z = 8 reaches the wall; a radius of 0.5 would not.
  float lastZ = 0;
  for (int i = 0; i < 50 && r.activeSelf(); ++i) {
    lastZ = r.transform().position().z;
    steps(1);
  }
  ASSERT_FALSE(r.activeSelf());
  // From z = 7.2 the sweep reaches 7.2 + 2 + 0.8 = 10, short of 10.5; from 8 it reaches 10.8. With
  // radius 0.5 it would end at 9.3 and the rocket would fly on.
  EXPECT_NEAR(lastZ, 8.f, 1e-3f);
  EXPECT_TRUE(approx(r.transform().position(), {0, 0, 10.5f}, 1e-3f));
}

TEST_F(SweptProjectileTest, FacesAlongItsVelocityInFlight) {
  SweptProjectile& p = launch({10, 0, 0});
  steps(2);
  // Launched unturned, facing +Z, so facing +X can only come from following the velocity.
  EXPECT_TRUE(approx(p.transform().forward(), {1, 0, 0}, 1e-3f));
}

TEST_F(SweptProjectileTest, MuzzleFlashGoesBackAfterOneAndAHalfSeconds) {
  // At rest the rocket never meets the wall and stays in play while the flash is timed.
  SweptProjectile& p = launch({0, 0, 0});
  GameObject* flash = p.spmuzzleParticle.get();
  ASSERT_NE(flash, nullptr);
  // 1.5 s is 75 steps, so the checks fall one step before and one step after the return.
  steps(74);
  EXPECT_TRUE(flash->activeSelf());
  steps(2);
  EXPECT_FALSE(flash->activeSelf());
}

TEST_F(SweptProjectileTest, HiddenRocketReturnsItsEffectsOnlyAsTheVehicleControlsSay) {
  struct Case {
    const char* name;
    bool rocketOut, vehicleControlRocket;
    int stepsBeforeReturn;  // -1: never
  } cases[] = {
      {"no rocket out", false, false, 1},
      {"no rocket out, setting on", false, true, 1},
      {"rocket out, setting off", true, false, -1},
      {"rocket out, setting on", true, true, 65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the launch, so the flag holds for the whole flight as well as for the hiding.
    shooter.rocket = c.rocketOut;
    SweptProjectile& p = launch({0, 0, 1});
    // Written in every case, since the pool reuses the copy and would otherwise carry over the
    // previous value.
    p.vehicleControlRocket = c.vehicleControlRocket;  // a scene setting of the copy in play
    GameObject* flyingTrail = p.spprojectileParticle.get();
    ASSERT_NE(flyingTrail, nullptr);
    Kavrex_SimplePool::Despawn(p.gameObject());
    const bool stopped = p.gameObject().getComponent<Rigidbody>()->velocity() == Vec3::zero();
    // Velocity is cleared in just those cases where the effects go back; otherwise the rocket
    // keeps it into the pool.
    EXPECT_EQ(stopped, c.stepsBeforeReturn >= 0);
    if (c.stepsBeforeReturn > 1) {
      // For 65 steps, or 1.3 s, this checks at step 63 and again at 66, leaving a little room on
      // both sides.
      steps(c.stepsBeforeReturn - 2);
      EXPECT_TRUE(flyingTrail->activeSelf());
      steps(3);
      EXPECT_FALSE(flyingTrail->activeSelf());
    } else if (c.stepsBeforeReturn == 1) {
      steps(1);
      EXPECT_FALSE(flyingTrail->activeSelf());
    } else {
      steps(100);
      EXPECT_TRUE(flyingTrail->activeSelf());
      // Nothing else returns the trail in this case, so the test does it before the next launch.
      Kavrex_SimplePool::Despawn(flyingTrail);
    }
    // 2 s, longer than the flash's 1.5 s, so no effect from this case is still out in the next.
    steps(100);  // let the muzzle flash go back
  }
}

}  // namespace
