/*
 * Checks a pool that keeps a separate stack of returned copies for each template. Spawn takes the
 * most recently returned usable copy, or makes a numbered one if there is none, then places and
 * shows it; Despawn hides a copy and stacks it. The cases cover what may go wrong between the two
 * calls: copies destroyed while stacked, objects the pool never made, double returns, and a
 * template whose id is taken over by another object.
 */
#include "combat/Kavrex_SimplePool.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace engine;

namespace {

struct SimplePoolTest : ::testing::Test {
  Engine eng;
  GameObject& blast = makeTemplate("Blast");

  GameObject& makeTemplate(const char* name) {
    GameObject& t = eng.createObject(name);
    t.setActive(false);  // templates sit hidden in the scene
    return t;
  }
  GameObject& spawn(Vec3 at = {}) { return Kavrex_SimplePool::Spawn(blast, at, Quat{}); }
};

TEST_F(SimplePoolTest, FirstCopyIsNumberedAndComesBackAtTheNewPose) {
  GameObject& a = spawn({1, 2, 3});
  EXPECT_EQ(a.name, "Blast (1)");
  EXPECT_TRUE(a.activeSelf());
  EXPECT_NE(&a, &blast);
  EXPECT_FALSE(blast.activeSelf());

  Kavrex_SimplePool::Despawn(a);
  EXPECT_FALSE(a.activeSelf());

  Quat turn = Quat::euler(0, 90, 0);
  GameObject& b = Kavrex_SimplePool::Spawn(blast, {5, 0, -2}, turn);
  EXPECT_EQ(&b, &a);
  EXPECT_EQ(b.name, "Blast (1)");
  EXPECT_TRUE(b.activeSelf());
  EXPECT_TRUE(approx(b.transform().position(), {5, 0, -2}));
  EXPECT_TRUE(approx(b.transform().rotation(), turn));
}

TEST_F(SimplePoolTest, LastReturnedIsFirstOutAndNumbersCountCreations) {
  GameObject& one = spawn();
  GameObject& two = spawn();
  EXPECT_EQ(one.name, "Blast (1)");
  EXPECT_EQ(two.name, "Blast (2)");
  Kavrex_SimplePool::Despawn(one);
  Kavrex_SimplePool::Despawn(two);
  // Returned in the order one, two, so they come out two, one; the third call finds the stack
  // empty and makes number 3.
  EXPECT_EQ(&spawn(), &two);
  EXPECT_EQ(&spawn(), &one);
  EXPECT_EQ(spawn().name, "Blast (3)");
}

TEST_F(SimplePoolTest, DestroyedCopiesOnTheStackAreSkipped) {
  GameObject& kept = spawn();
  GameObject& gone = spawn();
  GameObject& doomed = spawn();
  // The stack is now, from the bottom, kept, gone, doomed, so both destroyed copies lie above the
  // one that should come out.
  Kavrex_SimplePool::Despawn(kept);
  Kavrex_SimplePool::Despawn(gone);
  Kavrex_SimplePool::Despawn(doomed);
  // A Ref reads as empty once its object is freed, which a plain reference could not show.
  Ref<GameObject> goneRef(gone);
  eng.destroy(gone);
  eng.frame(1.f / 60);  // freed
  ASSERT_FALSE(goneRef);
  eng.destroy(doomed);  // still pending: counts as destroyed already

  EXPECT_EQ(&spawn(), &kept);
  // Three copies were made before, so the new one is number 4: destroyed copies still count.
  EXPECT_EQ(spawn().name, "Blast (4)");
}

TEST_F(SimplePoolTest, ForeignObjectIsDestroyedWithAWarning) {
  LogCapture logs;
  GameObject& rock = eng.createObject("Rock");
  Ref<GameObject> ref(rock);
  Kavrex_SimplePool::Despawn(rock);
  EXPECT_TRUE(logs.contains(LogLevel::Warning,
                            "Object 'Rock' wasn't spawned from a pool. Destroying it instead."));
  // Destruction is carried out by the frame, so the Ref is checked only after it.
  eng.frame(1.f / 60);
  EXPECT_FALSE(ref);
}

TEST_F(SimplePoolTest, SecondReturnOfTheSameCopyDoesNotHandItOutTwice) {
  GameObject& a = spawn();
  Kavrex_SimplePool::Despawn(a);
  Kavrex_SimplePool::Despawn(a);
  GameObject& first = spawn();
  // Had the second return stacked the copy again, this call would give the same object to two
  // users.
  GameObject& second = spawn();
  EXPECT_EQ(&first, &a);
  EXPECT_NE(&second, &a);
}

TEST_F(SimplePoolTest, TemplatesArePooledSeparately) {
  GameObject& coin = makeTemplate("Coin");
  GameObject& c = Kavrex_SimplePool::Spawn(coin, {}, Quat{});
  Kavrex_SimplePool::Despawn(c);
  // Still number 1, as the coin made before it counts only in its own pool.
  EXPECT_EQ(spawn().name, "Blast (1)");
  EXPECT_EQ(&Kavrex_SimplePool::Spawn(coin, {}, Quat{}), &c);
}

TEST_F(SimplePoolTest, NewTemplateInTheSlotOfADestroyedOneGetsAFreshPool) {
  GameObject& old = spawn();
  Kavrex_SimplePool::Despawn(old);
  // Read while the template still exists, to recognise its slot when a later object gets the same
  // id.
  const uint32_t id = blast.instanceId();
  eng.destroy(blast);
  eng.frame(1.f / 60);

  // Object ids are reused; make objects until one lands in the old template's slot.
  GameObject* heir = nullptr;
  for (int i = 0; i < 64 && !heir; ++i) {
    GameObject& g = eng.createObject("Smoke");
    if (g.instanceId() == id) heir = &g;
  }
  ASSERT_NE(heir, nullptr);
  GameObject& s = Kavrex_SimplePool::Spawn(*heir, {}, Quat{});
  EXPECT_NE(&s, &old);
  // Numbering starts again at 1, so neither the old stack nor the old count passed to the new
  // template.
  EXPECT_EQ(s.name, "Smoke (1)");
}

TEST_F(SimplePoolTest, MissingTemplateGivesNothingAndAnError) {
  LogCapture logs;
  EXPECT_EQ(Kavrex_SimplePool::Spawn(Ref<GameObject>{}, {}, Quat{}), nullptr);
  EXPECT_TRUE(logs.contains(LogLevel::Error, "without a template"));
  Kavrex_SimplePool::Despawn(Ref<GameObject>{});  // nothing to return: ignored
}

}  // namespace
