/*
 * Checks a pool that fills itself on the first frame, hands out hidden bullets by showing them,
 * and grows when none is free. A bullet's active flag is its only in-use mark here: hiding one is
 * how it is given back. The fixture sets the parent, template and size before running that first
 * frame, since the pool is built from them then.
 */
#include "combat/Kavrex_PoolManager.h"

#include <gtest/gtest.h>

#include "combat/CombatTestSupport.h"
#include "platform/core/Engine.h"

using namespace engine;

namespace {

struct PoolManagerTest : CombatTest {
  GameObject& bullets = eng.createObject("Bullets");
  GameObject& bullet = eng.createObject("Bullet");
  Kavrex_PoolManager& pm = eng.createObject("PoolManager").addComponent<Kavrex_PoolManager>();

  void SetUp() override {
    shooter.parent = &bullets.transform();
    pm._bulletPrefab = &bullet;
    pm._bullet = 3;
    eng.frame(1.f / 60);  // start makes the bullets
  }
};

TEST_F(PoolManagerTest, BulletsAreMadeHiddenUpFrontUnderTheShotParent) {
  ASSERT_EQ(pm._bulletPool.size(), 3u);
  for (auto& b : pm._bulletPool) {
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(b->transform().parent(), &bullets.transform());
  }
  EXPECT_TRUE(bullet.activeSelf());  // the template is left alone
}

TEST_F(PoolManagerTest, RequestHandsOutFreeBulletsInOrderAndGrowsWhenAllAreOut) {
  GameObject* first = pm.RequestBullet();
  GameObject* second = pm.RequestBullet();
  GameObject* third = pm.RequestBullet();
  EXPECT_EQ(first, pm._bulletPool[0].get());
  EXPECT_EQ(second, pm._bulletPool[1].get());
  EXPECT_EQ(third, pm._bulletPool[2].get());
  EXPECT_TRUE(first->activeInHierarchy());

  GameObject* fourth = pm.RequestBullet();
  ASSERT_NE(fourth, nullptr);
  ASSERT_EQ(pm._bulletPool.size(), 4u);
  EXPECT_EQ(fourth, pm._bulletPool[3].get());
  EXPECT_TRUE(fourth->activeInHierarchy());
  EXPECT_EQ(fourth->transform().parent(), &bullets.transform());

  second->setActive(false);  // a gun is done with it
  EXPECT_EQ(pm.RequestBullet(), second);
  EXPECT_EQ(pm._bulletPool.size(), 4u);
}

TEST_F(PoolManagerTest, BulletDestroyedWithItsSceneIsPassedOver) {
  // The frame carries out the destruction; slot 0 stays in the vector, empty, so the next free
  // bullet is still at index 1.
  eng.destroy(*pm._bulletPool[0]);
  eng.frame(1.f / 60);
  EXPECT_EQ(pm.RequestBullet(), pm._bulletPool[1].get());
}

TEST_F(PoolManagerTest, HiddenTemplateStillGivesAShownBullet) {
  bullet.setActive(false);
  // Uses up the three ready bullets, so the next request has to copy the now hidden template.
  for (int i = 0; i < 3; ++i) pm.RequestBullet();
  GameObject* extra = pm.RequestBullet();
  ASSERT_NE(extra, nullptr);
  EXPECT_TRUE(extra->activeInHierarchy());
  // A grown bullet left hidden would look free and be handed out again here.
  EXPECT_NE(pm.RequestBullet(), extra);
}

}  // namespace
