/*
 * Runs the same templated checks on two components that each show one random child at start, then
 * tests how Kavrex_OnTrigger behaves as an entry area. The random checks use a fresh, seeded
 * engine for each run, so the result depends only on the seed and the number of children. The area
 * test walks a tagged body in and out of a trigger box and watches the game manager's carid and
 * two event counters.
 */
#include "world/Kavrex_RandomEnabler.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "player/Kavrex_GameManger.h"
#include "world/Kavrex_OnTrigger.h"

using namespace engine;

namespace {

// The children shown under a parent with `n` children after its scene starts, for a seed.
template <class T>
std::vector<int> shownAfterStart(uint64_t seed, int n) {
  Engine eng;
  // Has to come before the frame below, since the pick is made in that frame.
  eng.random().setSeed(seed);
  GameObject& parent = eng.createObject("Variants");
  parent.addComponent<T>();
  std::vector<GameObject*> kids;
  // The children can be added after the component because the pick waits for the first frame.
  for (int i = 0; i < n; ++i) kids.push_back(&eng.createObject("V", &parent.transform()));
  eng.frame(1.f / 60);
  std::vector<int> shown;
  for (int i = 0; i < n; ++i)
    if (kids[i]->activeSelf()) shown.push_back(i);
  return shown;
}

// Takes the component type as T and covers one child, four children and none.
template <class T>
void expectOneRandomChild() {
  // A single child is always the one.
  for (uint64_t seed : {1, 2, 3}) EXPECT_EQ(shownAfterStart<T>(seed, 1), std::vector<int>{0});
  // With several, exactly one; every one turns up over seeds; a seed repeats its pick.
  std::set<int> seen;
  // With even picks, 40 seeds would miss a given one of four children about once in 100,000 tries.
  // The seeds are fixed, so the outcome does not vary from run to run.
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    const std::vector<int> s = shownAfterStart<T>(seed, 4);
    // Guards s[0] below. A failed ASSERT returns from this helper only, which is why the helper
    // has to return void.
    ASSERT_EQ(s.size(), 1u) << seed;
    seen.insert(s[0]);
    EXPECT_EQ(shownAfterStart<T>(seed, 4), s);
  }
  EXPECT_EQ(seen.size(), 4u);
  // With no children there is nothing to pick from, and the start code has to get through that as
  // well.
  EXPECT_TRUE(shownAfterStart<T>(1, 0).empty());
}

TEST(RandomEnablerTest, ShowsExactlyOneChildPickedFromTheSeededSource) {
  expectOneRandomChild<Kavrex_RandomEnabler>();
}

TEST(OnTriggerTest, PicksOneChildAtStartLikeTheRandomEnabler) {
  expectOneRandomChild<Kavrex_OnTrigger>();
}

// An entry area with its vehicle number and a player that walks in and out.
struct OnTriggerAreaTest : ::testing::Test {
  Engine eng;
  Kavrex_GameManger& gm = eng.createObject("Player").addComponent<Kavrex_GameManger>();
  GameObject& area = eng.createObject("Area");
  Kavrex_OnTrigger& trigger = area.addComponent<Kavrex_OnTrigger>();
  int enters = 0, exits = 0;

  void SetUp() override {
    auto& box = area.addComponent<BoxCollider>();
    box.setIsTrigger(true);
    box.setSize({4, 4, 4});
    trigger.carid = 3;
    trigger.OEnter.addListener([this] { ++enters; });
    trigger.OnExit.addListener([this] { ++exits; });
  }
  GameObject& walker(const char* tag) {
    GameObject& g = eng.createObject("Walker");
    g.tag = tag;
    g.transform().setPosition({0, 0, -30});
    g.addComponent<BoxCollider>();
    g.addComponent<Rigidbody>().setIsKinematic(true);
    // Runs a step while the walker is still at z -30, outside the box, so that the later move
    // counts as an entry.
    step();
    return g;
  }
  void moveTo(GameObject& g, Vec3 p) {
    g.transform().setPosition(p);
    step();
  }
  void step() { eng.frame(Time::kFixedDeltaTime); }
};

TEST_F(OnTriggerAreaTest, OnlyThePlayerSelectsTheVehicleAndLeavingKeepsIt) {
  struct Case {
    const char* tag;
    bool counts;
  } cases[] = {{"Untagged", false}, {"Traffic", false}, {"Player", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // Leaving an area does not clear carid, so without this reset a row could inherit the
    // selection of an earlier one.
    gm.carid = 0;
    enters = exits = 0;
    GameObject& w = walker(c.tag);
    moveTo(w, {0, 0, 0});
    EXPECT_EQ(gm.carid, c.counts ? 3 : 0);
    EXPECT_EQ(enters, c.counts ? 1 : 0);
    moveTo(w, {0, 0, -30});
    EXPECT_EQ(exits, c.counts ? 1 : 0);
    EXPECT_EQ(gm.carid, c.counts ? 3 : 0);  // the last area entered stays selected
    eng.destroy(w);
    step();
  }
}

}  // namespace
