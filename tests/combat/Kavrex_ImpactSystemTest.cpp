#include "combat/Kavrex_ImpactSystem.h"

#include <gtest/gtest.h>

#include "combat/CombatTestSupport.h"
#include "combat/Kavrex_SimplePool.h"
#include "combat/RemoveAfter.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using namespace engine;

namespace {

// A kinematic trigger ball moved by hand over two ground patches: grass at x < 0, asphalt at x > 0.
struct ImpactSystemTest : CombatTest {
  GameObject& mark = hidden("Mark");
  GameObject& ball = eng.createObject("Ball");
  Kavrex_ImpactSystem* impacts = nullptr;

  void SetUp() override {
    patch("Grass", "Grass", -5);
    patch("Road", "Untagged", 5);
    mark.addComponent<RemoveAfter>().seconds = 2;
    ball.addComponent<SphereCollider>().setIsTrigger(true);
    ball.addComponent<Rigidbody>().setIsKinematic(true);
    impacts = &ball.addComponent<Kavrex_ImpactSystem>();
    impacts->impactParticle = &mark;
    ball.transform().setPosition({0, 5, 0});
  }
  void patch(const char* name, const char* tag, float x) {
    GameObject& g = eng.createObject(name);
    g.tag = tag;
    g.transform().setPosition({x, 0, 0});
    g.addComponent<BoxCollider>().setSize({9, 1, 9});
  }
  void moveTo(Vec3 p) {
    ball.transform().setPosition(p);
    steps(2);
  }
};

TEST_F(ImpactSystemTest, OneMarkPerGrassEntryAndNoneOnOtherGround) {
  const size_t before = eng.objectCount();
  moveTo({5, 0.4f, 0});  // onto the road
  EXPECT_EQ(eng.objectCount(), before);
  moveTo({5, 5, 0});
  moveTo({-5, 0.4f, 0});  // onto the grass
  EXPECT_EQ(eng.objectCount(), before + 1);
  moveTo({-4, 0.4f, 0});  // staying on it is no new entry
  EXPECT_EQ(eng.objectCount(), before + 1);
  moveTo({-4, 5, 0});
  moveTo({-4, 0.4f, 0});  // the same grass entered again
  EXPECT_EQ(eng.objectCount(), before + 2);
}

TEST_F(ImpactSystemTest, AMarkAppearsAtTheBallUnturnedAndRemovesItself) {
  ball.transform().setRotation(Quat::euler({0, 40, 0}));
  const size_t before = eng.objectCount();
  moveTo({-3, 0.4f, 1});
  ASSERT_EQ(eng.objectCount(), before + 1);
  GameObject* copy = nullptr;
  for (Transform* t : eng.roots())
    if (&t->gameObject() != &mark && t->gameObject().getComponent<RemoveAfter>())
      copy = &t->gameObject();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_TRUE(approx(copy->transform().position(), {-3, 0.4f, 1}, 1e-4f));
  EXPECT_TRUE(approx(copy->transform().rotation(), Quat{}, 1e-5f));

  // An hour of landing on grass leaves no pile: each mark is gone two seconds later.
  for (int i = 0; i < 40; ++i) {
    moveTo({-3, 5, 0});
    moveTo({-3, 0.4f, 0});
  }
  run(2.5f);
  EXPECT_EQ(eng.objectCount(), before);
  EXPECT_TRUE(mark.getComponent<RemoveAfter>());  // the template itself stays
}

TEST_F(ImpactSystemTest, WaitReturnsThePooledObjectAfterItsTime) {
  GameObject& tpl = hidden("Spark");
  GameObject& spark = Kavrex_SimplePool::Spawn(tpl, {0, 0, 0}, Quat{});
  impacts->startCoroutine(impacts->wait(&spark, 0.5f));
  run(0.4f);
  EXPECT_TRUE(spark.activeSelf());
  run(0.2f);
  EXPECT_FALSE(spark.activeSelf());
}

}  // namespace
