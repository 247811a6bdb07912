#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "NavTestSupport.h"

namespace nav_test {
namespace {

class NavMeshAgentTest : public NavFixture {
 protected:
  void SetUp() override {
    level();
    ASSERT_TRUE(nav().bake());
  }
  // Steps until the agent stands still at its destination's stopping distance, or time runs out.
  bool walk(NavMeshAgent& a, float seconds, std::vector<Vec3>* trail = nullptr) {
    for (int i = 0; i < static_cast<int>(seconds / Time::kFixedDeltaTime); ++i) {
      step();
      if (trail) trail->push_back(a.transform().position());
      if (flat(a.transform().position(), a.destination()) <= a.stoppingDistance + 0.1f &&
          a.velocity().length() < 1e-3f)
        return true;
    }
    return false;
  }
};

TEST_F(NavMeshAgentTest, WalksRoundTheBuildingNeverThroughIt) {
  NavMeshAgent& a = agent("Walker", {-15, 0, 1});
  ASSERT_TRUE(a.isOnNavMesh());
  ASSERT_TRUE(a.setDestination({15, 0, -1}));
  step(3);
  const float first = a.remainingDistance();
  EXPECT_GT(first, 31);  // along the path, not the straight line
  std::vector<Vec3> trail;
  float last = first;
  int shrinking = 0, samples = 0;
  bool arrived = false;
  for (int s = 0; s < 30 && !arrived; ++s) {
    arrived = walk(a, 0.5f, &trail);
    const float now = a.remainingDistance();
    if (!arrived) {
      ++samples;
      if (now < last - 0.05f) ++shrinking;
    }
    last = now;
  }
  ASSERT_TRUE(arrived);
  EXPECT_EQ(shrinking, samples);
  EXPECT_LT(a.remainingDistance(), 0.15f);
  EXPECT_LT(flat(a.transform().position(), {15, 0, -1}), 0.15f);
  for (Vec3 p : trail) ASSERT_GT(clearance(p), 0.3f) << p.x << ", " << p.z;
  // It faced where it went: east at the end, give or take the last turn.
  EXPECT_GT(a.transform().forward().x, 0.5f);
}

// An agent sent to the middle of an obstacle (a car the player sits in) stops at its edge, one
// caught inside is put back out, and a switched-off obstacle is walked through.
TEST_F(NavMeshAgentTest, AgentsKeepOutFromUnderObstacles) {
  GameObject& car = eng.createObject("Car");
  car.transform().setPosition({12, 0, 12});
  auto& obstacle = car.addComponent<NavMeshObstacle>();
  obstacle.radius = 2;
  NavMeshAgent& a = agent("Chaser", {20, 0, 12});
  a.radius = 0.4f;
  ASSERT_TRUE(a.setDestination({12, 0, 12}));
  float nearest = 1e9f;
  for (int i = 0; i < 300; ++i) {
    step();
    nearest = std::min(nearest, flat(a.transform().position(), {12, 0, 12}));
  }
  EXPECT_GT(nearest, 2.3f);  // the circle and its own radius, give or take a step's glide
  EXPECT_LT(nearest, 2.6f) << "it came right up to it";

  NavMeshAgent& under = agent("Under", {12.5f, 0, 12});
  under.radius = 0.4f;
  step(2);
  EXPECT_GT(flat(under.transform().position(), {12, 0, 12}), 2.3f);

  obstacle.setEnabled(false);
  step(static_cast<int>(3 / Time::kFixedDeltaTime));
  EXPECT_LT(flat(a.transform().position(), {12, 0, 12}), 0.3f);
}

TEST_F(NavMeshAgentTest, AgentsCrossingPathsKeepApart) {
  NavMeshAgent& a = agent("A", {-8, 0, 18});
  NavMeshAgent& b = agent("B", {8, 0, 18});
  ASSERT_TRUE(a.setDestination({8, 0, 18}));
  ASSERT_TRUE(b.setDestination({-8, 0, 18}));
  float closest = 1e9f;
  for (int i = 0; i < 600; ++i) {
    step();
    closest = std::min(closest, flat(a.transform().position(), b.transform().position()));
  }
  EXPECT_GT(closest, 0.8f);  // two radii of 0.5, give or take a push
  EXPECT_LT(flat(a.transform().position(), {8, 0, 18}), 0.3f);
  EXPECT_LT(flat(b.transform().position(), {-8, 0, 18}), 0.3f);
}

// A standing agent is pushed aside in the very crowd step that something reaches it, also when
// that is another standing agent pushed into it; one that nothing comes near stays exactly put.
TEST_F(NavMeshAgentTest, StandingAgentsArePushedOnlyWhenSomethingReachesThem) {
  nav().crowdStepEvery = 1;
  struct Case {
    const char* name;
    Vec3 newcomer;
    bool pushed;
  };
  const Case cases[] = {
      {"one arriving on the near one pushes it into the far one", {-4.3f, 0, 18}, true},
      {"one arriving a hair off the near one's spot pushes it into the far one",
       {-4.0005f, 0, 18},
       true},
      // Detour parts two that close by their desired velocities: nothing, for standing ones.
      {"one arriving on the near one's spot, closer than Detour tells apart, moves neither",
       {-4.00005f, 0, 18},
       false},
      {"one arriving far off touches neither", {-4, 0, 8}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavMeshAgent& nearOne = agent("Near", {-4, 0, 18});
    NavMeshAgent& farOne = agent("Far", {-2.8f, 0, 18});  // 0.2 m clear of the near one
    step(6);                                              // both settle where they stand
    const Vec3 near0 = nearOne.transform().position(), far0 = farOne.transform().position();
    NavMeshAgent& newcomer = agent("Newcomer", c.newcomer);
    step();
    const Vec3 near1 = nearOne.transform().position(), far1 = farOne.transform().position();
    if (c.pushed) {
      EXPECT_GT(near1.x, near0.x + 0.1f);
      EXPECT_GT(far1.x, far0.x + 0.01f);
    } else {
      EXPECT_EQ(near1, near0);
      EXPECT_EQ(far1, far0);
    }
    for (NavMeshAgent* a : {&nearOne, &farOne, &newcomer}) eng.destroy(a->gameObject());
    step();
  }
}

// An agent turns toward where it goes from the way it faces now, also when something else turned
// it, or the object it hangs under, since it last turned itself.
TEST_F(NavMeshAgentTest, TurnsFromWhereItFacesAfterOthersTurnedIt) {
  struct Case {
    const char* name;
    bool underParent;
    bool stoppedMeanwhile;  // turned while it stood, so it had no turn of its own in between
  };
  const Case cases[] = {
      {"turned by someone while it walks", false, false},
      {"turned by someone while it stands", false, true},
      {"its parent turned while it walks", true, false},
      {"its parent turned while it stands", true, true},
  };
  const float turnPerStep = 90 * Time::kFixedDeltaTime;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& squad = eng.createObject("Squad");
    GameObject& g = eng.createObject("Walker", c.underParent ? &squad.transform() : nullptr);
    g.transform().setPosition({-20, 0, 18});
    NavMeshAgent& a = g.addComponent<NavMeshAgent>();
    a.angularSpeed = 90;
    ASSERT_TRUE(a.setDestination({20, 0, 18}));
    step(150);  // well under way east, facing it
    ASSERT_NEAR(g.transform().eulerAngles().y, 90, 0.5f);
    if (c.stoppedMeanwhile) {
      a.isStopped = true;
      step(5);
    }
    // 40 degrees further round, about the vertical through the walker.
    if (c.underParent) {
      const Vec3 at = g.transform().position();
      squad.transform().setRotation(Quat::euler(0, 40, 0));
      g.transform().setPosition(at);
    } else {
      g.transform().setRotation(Quat::euler(0, 130, 0));
    }
    if (c.stoppedMeanwhile) {
      step(5);
      a.isStopped = false;
      step(6);  // under way again: the crowd picks it back up
    }
    const float before = g.transform().eulerAngles().y;
    EXPECT_GT(before, 90 + 20);  // still mostly as it was turned
    step();
    const float after = g.transform().eulerAngles().y;
    EXPECT_LT(after, before);  // back toward east, a step's turn at most
    EXPECT_GE(after, before - turnPerStep - 1e-3f);
    eng.destroy(squad);
    eng.destroy(g);
    step();
  }
}

TEST_F(NavMeshAgentTest, StopsAtItsStoppingDistance) {
  for (float stop : {0.f, 1.5f, 4.f}) {
    SCOPED_TRACE(stop);
    NavMeshAgent& a = agent("Walker", {-20, 0, -15});
    a.stoppingDistance = stop;
    ASSERT_TRUE(a.setDestination({10, 0, -15}));
    ASSERT_TRUE(walk(a, 20));
    const float d = flat(a.transform().position(), {10, 0, -15});
    EXPECT_NEAR(d, stop, 0.2f);
    step(25);  // and stays
    EXPECT_NEAR(flat(a.transform().position(), {10, 0, -15}), d, 0.01f);
    eng.destroy(a.gameObject());
    step();
  }
}

// One pushed off the spot it arrived at asks for its way back in the very next step; a
// destination it walks to moved a little is followed without a plan, one moved far off is planned
// for in the next step.
TEST_F(NavMeshAgentTest, PlansAgainInTheStepAfterItIsPushedOffOrSentFar) {
  const Vec3 target{10, 0, -15};
  NavMeshAgent& a = agent("Walker", {-20, 0, -15});
  ASSERT_TRUE(a.setDestination(target));
  ASSERT_TRUE(walk(a, 20));
  step(5);
  NavMeshAgent& newcomer = agent("Newcomer", a.transform().position() + Vec3{0.3f, 0, 0});
  newcomer.radius = 1.5f;  // lands on it: the crowd pushes it a metre off
  long long before = nav().pathRequests();
  int pushedAt = -1, plannedAt = -1;
  for (int s = 0; s < 30 && plannedAt < 0; ++s) {
    step();
    if (nav().pathRequests() > before) plannedAt = s;
    if (pushedAt < 0 && flat(a.transform().position(), target) > a.stoppingDistance + 0.25f)
      pushedAt = s;
  }
  ASSERT_GE(pushedAt, 0);
  EXPECT_EQ(plannedAt, pushedAt + 1);
  EXPECT_EQ(nav().pathRequests(), before + 1);

  step(10);
  before = nav().pathRequests();
  ASSERT_TRUE(a.setDestination({-20, 0, -15}));
  step();
  EXPECT_EQ(nav().pathRequests(), before + 1);
  ASSERT_TRUE(a.setDestination({-20, 0, -15.3f}));
  step(3);
  EXPECT_EQ(nav().pathRequests(), before + 1);
  ASSERT_TRUE(a.setDestination({-20, 0, 20}));
  step();
  EXPECT_EQ(nav().pathRequests(), before + 2);
}

// A speed set between the crowd's steps is the one its next step walks with, whichever fixed
// step it was set in.
TEST_F(NavMeshAgentTest, ASpeedSetBetweenCrowdStepsTellsInTheNextOne) {
  ASSERT_EQ(nav().crowdStepEvery, 3);
  for (int offset = 0; offset < 3; ++offset) {
    SCOPED_TRACE(offset);
    NavMeshAgent& a = agent("Walker", {-20, 0, -15});
    ASSERT_TRUE(a.setDestination({20, 0, -15}));
    step(60 + offset);
    ASSERT_GT(a.velocity().length(), 3.4f);  // full stride
    a.speed = 1;
    step(3);  // one crowd step among them
    EXPECT_LT(a.velocity().length(), 3.3f);
    eng.destroy(a.gameObject());
    step();
  }
}

TEST_F(NavMeshAgentTest, WarpSnapsToTheMeshOrRefuses) {
  NavMeshAgent& a = agent("Walker", {-20, 0, -20});
  ASSERT_TRUE(a.setDestination({20, 0, -20}));
  step(10);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Vec3 to;
    bool ok;
    Vec3 expect;
  } cases[] = {
      {"above the ground", {12, 2.5f, 12}, true, {12, 0, 12}},
      {"into a wall", {4.8f, 0, 0}, true, {kHalfBuilding + 0.5f, 0, 0}},
      {"inside the building", {0, 0, 0}, false, {}},
      {"far off the mesh", {300, 0, 0}, false, {}},
      {"not a number", {nan, 0, 0}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec3 was = a.transform().position();
    ASSERT_EQ(a.warp(c.to), c.ok);
    const Vec3 now = a.transform().position();
    if (!c.ok) {
      EXPECT_EQ(now, was);
      continue;
    }
    EXPECT_NEAR(now.x, c.expect.x, 0.3f);
    EXPECT_NEAR(now.y, c.expect.y, 0.08f);
    EXPECT_NEAR(now.z, c.expect.z, 0.3f);
    EXPECT_FALSE(a.hasPath());
    step(20);  // no path: it stays
    EXPECT_LT(flat(a.transform().position(), now), 0.01f);
  }
}

TEST_F(NavMeshAgentTest, DisabledAgentStaysAndCarriesOnWhenEnabled) {
  NavMeshAgent& a = agent("Walker", {-20, 0, -20});
  ASSERT_TRUE(a.setDestination({20, 0, -20}));
  step(50);
  EXPECT_EQ(nav().agentCount(), 1);
  a.setEnabled(false);
  EXPECT_EQ(nav().agentCount(), 0);
  const Vec3 stood = a.transform().position();
  EXPECT_GT(stood.x, -19);
  step(100);
  EXPECT_EQ(a.transform().position(), stood);
  a.setEnabled(true);
  EXPECT_EQ(nav().agentCount(), 1);
  EXPECT_TRUE(walk(a, 20));
  EXPECT_LT(flat(a.transform().position(), {20, 0, -20}), 0.15f);
}

// Whether an agent is on the mesh follows it in and out of the crowd, whichever way it goes.
TEST_F(NavMeshAgentTest, OnTheMeshWhileInTheCrowd) {
  NavMeshAgent& a = agent("Walker", {-20, 0, -20});
  EXPECT_TRUE(a.isOnNavMesh());
  a.setEnabled(false);
  EXPECT_FALSE(a.isOnNavMesh());
  a.setEnabled(true);
  EXPECT_TRUE(a.isOnNavMesh());
  nav().clear();
  EXPECT_FALSE(a.isOnNavMesh());
  ASSERT_TRUE(nav().bake());
  EXPECT_TRUE(a.isOnNavMesh());
  EXPECT_FALSE(a.warp({-20, 40, -20}));  // nowhere near the mesh: refused, still on it
  EXPECT_TRUE(a.isOnNavMesh());
  a.transform().setPosition({-20, 40, -20});  // carried off it
  step();
  EXPECT_FALSE(a.isOnNavMesh());
  a.transform().setPosition({-20, 0, -20});
  step();
  EXPECT_TRUE(a.isOnNavMesh());
  // A full crowd leaves the next agent off the mesh, walking straight.
  std::vector<NavMeshAgent*> more;
  while (nav().agentCount() < 128)
    more.push_back(&agent("Crowd", {-25.f + static_cast<float>(more.size() % 20) * 2.5f, 0,
                                    -25.f + static_cast<float>(more.size() / 20) * 2.5f}));
  NavMeshAgent& late = agent("Late", {20, 0, 20});
  EXPECT_FALSE(late.isOnNavMesh());
  eng.destroy(more.back()->gameObject());
  step(2);  // gone at the end of the frame, room in the next
  EXPECT_TRUE(late.isOnNavMesh());
}

TEST_F(NavMeshAgentTest, IsStoppedHoldsItWithoutLosingTheDestination) {
  NavMeshAgent& a = agent("Walker", {-20, 0, -20});
  ASSERT_TRUE(a.setDestination({20, 0, -20}));
  step(30);
  a.isStopped = true;
  step(2);
  const Vec3 held = a.transform().position();
  step(50);
  EXPECT_LT(flat(a.transform().position(), held), 0.05f);
  EXPECT_TRUE(a.hasPath());
  a.isStopped = false;
  EXPECT_TRUE(walk(a, 20));
}

TEST_F(NavMeshAgentTest, BadDestinationsAreRefusedAndTheOldPathKept) {
  NavMeshAgent& a = agent("Walker", {-20, 0, -20});
  ASSERT_TRUE(a.setDestination({20, 0, -20}));
  step(10);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (Vec3 bad : {Vec3{nan, 0, 0}, Vec3{0, inf, 0}, Vec3{200, 0, 200}, Vec3{0, 0.5f, 0}}) {
    SCOPED_TRACE(testing::Message() << bad.x << ", " << bad.y << ", " << bad.z);
    EXPECT_FALSE(a.setDestination(bad));
    EXPECT_TRUE(a.hasPath());
    EXPECT_NEAR(a.destination().x, 20, 0.01f);
  }
  EXPECT_TRUE(walk(a, 20));
  EXPECT_LT(flat(a.transform().position(), {20, 0, -20}), 0.15f);
}

TEST_F(NavMeshAgentTest, ChasersRepathOnABudgetAndStillCatchUp) {
  std::vector<NavMeshAgent*> chasers;
  for (int i = 0; i < 40; ++i)
    chasers.push_back(&agent("Chaser", {-22.f + static_cast<float>(i % 10) * 2.5f, 0,
                                        -22.f + static_cast<float>(i / 10) * 2.5f}));
  const long long before = nav().pathRequests();
  Vec3 target{18, 0, 18};
  const int steps = 1000;
  for (int s = 0; s < steps; ++s) {
    target.x = 18 - static_cast<float>(s) * 0.02f;  // 1 m/s
    for (NavMeshAgent* c : chasers) ASSERT_TRUE(c->setDestination(target));
    step();
  }
  const long long requests = nav().pathRequests() - before;
  EXPECT_LE(requests, static_cast<long long>(nav().repathsPerStep) * steps);
  EXPECT_LT(requests, 40LL * steps / 10);
  EXPECT_GE(requests, 40);  // every chaser planned at least once
  // They went after it, round the building, and came near.
  int near = 0;
  for (NavMeshAgent* c : chasers) {
    EXPECT_GT(clearance(c->transform().position()), 0.3f);
    if (flat(c->transform().position(), target) < 8) ++near;
  }
  EXPECT_GT(near, 30);
}

// A 60 m ground with a 10 m building in its middle, in an engine of a test's own.
void groundAndBuilding(Engine& e) {
  GameObject& g = e.createObject("Ground");
  g.transform().setPosition({0, -0.5f, 0});
  g.addComponent<BoxCollider>().setSize({60, 1, 60});
  GameObject& b = e.createObject("Building");
  b.transform().setPosition({0, 5, 0});
  b.addComponent<BoxCollider>().setSize({10, 10, 10});
}

// Two engines one after the other, none from the fixture: each run starts from nothing.
TEST(NavMeshAgentRepeatTest, SameStepsGiveTheSameWalk) {
  auto run = [](std::vector<Vec3>& out) {
    Engine e;
    groundAndBuilding(e);
    ASSERT_TRUE(e.service<NavWorld>().bake());
    std::vector<NavMeshAgent*> as;
    for (int i = 0; i < 6; ++i) {
      GameObject& o = e.createObject("A");
      o.transform().setPosition({-15, 0, -6.f + 2.f * static_cast<float>(i)});
      as.push_back(&o.addComponent<NavMeshAgent>());
      as.back()->setDestination({15, 0, 6.f - 2.f * static_cast<float>(i)});
    }
    for (int s = 0; s < 200; ++s) e.frame(Time::kFixedDeltaTime);
    for (auto* a : as) out.push_back(a->transform().position());
  };
  std::vector<Vec3> first, second;
  run(first);
  run(second);
  ASSERT_EQ(first.size(), 6u);
  EXPECT_EQ(first, second);
}

// Standing agents that sit a crowd step out must come out where Detour would have put them. The
// same crowd runs twice: in the second, the standers' paths are reset before every step, which
// changes nothing Detour sees but keeps them in every step. Walkers graze the row of standers,
// push into it, stop in front of it and cross it; some standers rest against each other, two on
// the very same spot, two closer than Detour tells apart.
TEST(NavMeshAgentRestTest, StandersSittingStepsOutComeOutWhereTheCrowdPutsThem) {
  // A thin walker (0.05 m) looks out for others only that near: it walks into the row.
  struct Walker {
    Vec3 from, to;
    float stop, radius;
  };
  const Walker walkers[] = {
      {{-15, 0, 17}, {15, 0, 17}, 0, 0.5f},         // grazes the row from the south
      {{-0.4f, 0, 24}, {-0.4f, 0, 18}, 0, 0.05f},   // squeezes in between two
      {{15, 0, 18}, {9, 0, 18}, 0, 0.05f},          // walks into one
      {{-1, 0, 24}, {-1, 0, 18}, 1.1f, 0.5f},       // heads at one and stops a hair off it
      {{-14, 0, 12}, {10, 0, 24}, 0, 0.05f},        // crosses the row
      {{-14, 0, 18.3f}, {14, 0, 17.8f}, 0, 0.05f},  // along it, through all
  };
  const float row[] = {-8, -7.2f, -4, -4, -1, 0.2f, 2.5f, 3.4f, 4.3f, 6.5f, 6.50005f, 9};
  auto run = [&](int crowdStepEvery, bool keepStepping, std::vector<Vec3>& out) {
    Engine e;
    groundAndBuilding(e);
    NavWorld& nav = e.service<NavWorld>();
    nav.crowdStepEvery = crowdStepEvery;
    ASSERT_TRUE(nav.bake());
    std::vector<NavMeshAgent*> standers, all;
    for (float x : row) {
      GameObject& o = e.createObject("Stander");
      o.transform().setPosition({x, 0, 18});
      standers.push_back(&o.addComponent<NavMeshAgent>());
      all.push_back(standers.back());
    }
    for (int s = 0; s < 600; ++s) {
      // Walkers set off one after another, once the row has settled.
      if (s % 60 == 30 && s / 60 < static_cast<int>(std::size(walkers))) {
        const Walker& w = walkers[s / 60];
        GameObject& o = e.createObject("Walker");
        o.transform().setPosition(w.from);
        NavMeshAgent& a = o.addComponent<NavMeshAgent>();
        a.stoppingDistance = w.stop;
        a.radius = w.radius;
        a.setDestination(w.to);
        all.push_back(&a);
      }
      if (keepStepping)
        for (NavMeshAgent* a : standers) a->resetPath();
      e.frame(Time::kFixedDeltaTime);
      for (NavMeshAgent* a : all) out.push_back(a->transform().position());
    }
  };
  for (int every : {1, 3}) {
    SCOPED_TRACE(every);
    std::vector<Vec3> sitting, stepped;
    run(every, false, sitting);
    run(every, true, stepped);
    const size_t agents = std::size(row) + std::size(walkers);
    ASSERT_EQ(sitting.size(), stepped.size());
    ASSERT_GT(sitting.size(), 500 * agents);
    // The walkers did reach the row: standers end off where it had settled before they came.
    const size_t settled = 29 * std::size(row);
    int pushed = 0;
    for (size_t k = 0; k < std::size(row); ++k)
      pushed += flat(sitting[sitting.size() - agents + k], sitting[settled + k]) > 0.05f;
    EXPECT_GT(pushed, 1);
    for (size_t i = 0; i < sitting.size(); ++i) ASSERT_EQ(sitting[i], stepped[i]) << "sample " << i;
  }
}

// No mesh: a straight walk over the ground, as scenes without navigation rely on.
class NavMeshAgentFallbackTest : public NavFixture {};

TEST_F(NavMeshAgentFallbackTest, WithoutAMeshItWalksStraight) {
  level();  // a building in the way, but nothing baked
  NavMeshAgent& a = agent("Walker", {-15, 0, 0});
  a.speed = 5;
  EXPECT_FALSE(a.isOnNavMesh());
  EXPECT_FALSE(a.setDestination({std::numeric_limits<float>::quiet_NaN(), 0, 0}));
  ASSERT_TRUE(a.setDestination({15, 0, 0}));
  EXPECT_NEAR(a.remainingDistance(), 30, 1e-3f);
  step(50);  // 1 s at 5 m/s, straight along the line
  EXPECT_NEAR(a.transform().position().x, -10, 0.01f);
  EXPECT_NEAR(a.transform().position().z, 0, 1e-4f);
  EXPECT_NEAR(a.remainingDistance(), 25, 0.01f);
  step(300);
  EXPECT_NEAR(a.transform().position().x, 15, 0.01f);
  EXPECT_EQ(a.velocity(), Vec3{});
}

}  // namespace
}  // namespace nav_test
