/*
 * Follows a pooled shot from launch to its return, together with the trail, muzzle flash and
 * impact effects it takes from pools of their own. Spawning the shot launches it: its effects and
 * parent are in place before a frame has run. The shooter's marker and parent and the template's
 * effect fields must therefore be set before fire() is called. Later checks step time past the
 * flight of 0.6 s and the impact's further 0.3 s.
 */
#include "combat/Kavrex_Projectile.h"

#include <gtest/gtest.h>

#include "combat/CombatTestSupport.h"
#include "combat/Kavrex_SimplePool.h"
#include "platform/core/Engine.h"

using namespace engine;

namespace {

struct ProjectileTest : CombatTest {
  GameObject& bullets = eng.createObject("Bullets");
  GameObject& marker = eng.createObject("Marker");
  GameObject& shot = hidden("Shot");
  GameObject& trail = hidden("Trail");
  GameObject& impact = hidden("Impact");
  GameObject& muzzle = hidden("Muzzle");
  Kavrex_Projectile& proj = shot.addComponent<Kavrex_Projectile>();

  void SetUp() override {
    shooter.parent = &bullets.transform();
    shooter.marker = &marker.transform();
    marker.transform().setPosition({0, 0, 12});
    proj.projectileParticle = &trail;
    proj.impactParticle = &impact;
    proj.muzzleParticle = &muzzle;
  }
  // Returns the component of the pooled copy, not the template's; after a return to the pool, the
  // next call can yield the same component.
  Kavrex_Projectile& fire(Vec3 from = {0, 1, 0}) {
    GameObject& s = Kavrex_SimplePool::Spawn(shot, from, Quat{});
    return *s.getComponent<Kavrex_Projectile>();
  }
};

TEST_F(ProjectileTest, ShotFliesToTheMarkerInSixTenthsAndGoesBackToItsPool) {
  Kavrex_Projectile& p = fire();
  GameObject& s = p.gameObject();
  ASSERT_TRUE(p.spprojectileParticle);
  ASSERT_TRUE(p.spmuzzleParticle);
  GameObject* flyingTrail = p.spprojectileParticle.get();
  GameObject* flash = p.spmuzzleParticle.get();
  EXPECT_EQ(s.transform().parent(), &bullets.transform());
  EXPECT_EQ(flyingTrail->transform().parent(), &s.transform());
  EXPECT_EQ(flash->transform().parent(), &bullets.transform());
  marker.transform().setPosition({50, 0, 0});  // the target was taken at launch

  run(0.5f);
  EXPECT_TRUE(s.activeSelf());
  const float z = s.transform().position().z;
  EXPECT_GT(z, 0);
  EXPECT_LT(z, 12);

  // With the 0.5 s already run, this ends one frame past the 0.6 s flight.
  run(0.1f + 1.f / 60);
  EXPECT_FALSE(s.activeSelf());
  EXPECT_TRUE(approx(s.transform().position(), {0, 0, 12}));
  EXPECT_FALSE(flyingTrail->activeSelf());
  EXPECT_FALSE(flash->activeSelf());
  GameObject* hit = p.spimpactParticle.get();
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit->activeSelf());
  EXPECT_TRUE(approx(hit->transform().position(), {0, 0, 12}));
  EXPECT_EQ(hit->transform().parent(), &bullets.transform());

  // About 0.87 s since launch, while the impact is due back near 0.9 s; the next 0.1 s takes it
  // past that.
  run(0.25f);
  EXPECT_TRUE(hit->activeSelf());
  run(0.1f);  // 0.3 s after the shot hid
  EXPECT_FALSE(hit->activeSelf());

  // All three copies are back in their pools.
  EXPECT_EQ(&Kavrex_SimplePool::Spawn(shot, {}, Quat{}), &s);
  EXPECT_EQ(&Kavrex_SimplePool::Spawn(impact, {}, Quat{}), hit);
}

TEST_F(ProjectileTest, NoImpactEffectWhileTheAimIsOnASoldier) {
  shooter.onSoldier = true;
  Kavrex_Projectile& p = fire();
  run(0.7f);
  EXPECT_FALSE(p.gameObject().activeSelf());
  EXPECT_FALSE(p.spimpactParticle);
  EXPECT_EQ(Kavrex_SimplePool::find(impact), nullptr);  // never even asked for
  EXPECT_FALSE(p.spprojectileParticle);
}

TEST_F(ProjectileTest, ShotWithoutMuzzleFlashStillFlies) {
  // Cleared on the template before the launch, because the copy gets its effect fields from there.
  proj.muzzleParticle = nullptr;
  Kavrex_Projectile& p = fire();
  EXPECT_FALSE(p.spmuzzleParticle);
  run(0.7f);
  EXPECT_FALSE(p.gameObject().activeSelf());
  EXPECT_TRUE(p.spimpactParticle);
}

TEST_F(ProjectileTest, QuickSecondFlightDoesNotReturnAnImpactTwice) {
  // The shot is hidden mid-flight with its parent: its delayed impact return must not hand back
  // the previous impact again, which by then belongs to someone else.
  Kavrex_Projectile& p = fire();
  run(0.7f);
  GameObject* first = p.spimpactParticle.get();
  // Reaches 1.1 s after launch, past the impact's return at about 0.9 s.
  run(0.4f);  // the first impact is back in its pool
  ASSERT_FALSE(first->activeSelf());
  GameObject& other = Kavrex_SimplePool::Spawn(impact, {}, Quat{});  // another user takes it
  ASSERT_EQ(&other, first);

  // The pool gives back the same shot, so its component has already been through one flight and
  // one impact.
  Kavrex_Projectile& again = fire();
  ASSERT_EQ(&again, &p);
  // Hiding the parent takes the shot out of play before it lands, so this flight makes no impact
  // of its own.
  bullets.setActive(false);
  // Longer than the 0.3 s return delay, so a wrongly repeated return would have hidden the other
  // user's impact by now.
  run(0.4f);
  EXPECT_TRUE(other.activeSelf());
}

}  // namespace
