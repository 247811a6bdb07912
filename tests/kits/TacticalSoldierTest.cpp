/*
 * Runs whole soldiers, with senses, gun, agent, animator and hit box, against a player in a small
 * scene and checks which state the soldier's mind goes through. A sighting or a reported noise
 * starts things off; the mind then moves the agent, lets the gun fire and sets the animator's
 * parameters. The tests step the engine one fixed step at a time and watch state, position,
 * animator state and the recorded shot times. Cases within a test share one engine, so each
 * destroys its soldiers and walls and steps once more before the next begins.
 */
#include "kits/TacticalSoldier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kits/HitBox.h"
#include "kits/SoldierBullet.h"
#include "kits/SoldierGun.h"
#include "kits/SoldierHealth.h"
#include "kits/SoldierSenses.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"

using namespace engine;
using State = TacticalSoldier::State;

namespace {

constexpr int kWallLayer = 0;
constexpr int kSoldierLayer = 8;
constexpr int kPlayerLayer = 9;
constexpr float kStep = Time::kFixedDeltaTime;

float flatDistance(Vec3 a, Vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

// Plain pointers to objects the engine owns. Once obj is destroyed none of them may be used; a
// test that must outlive its soldier holds a Ref instead.
struct Soldier {
  GameObject* obj;
  SoldierHealth* health;
  SoldierGun* gun;
  SoldierSenses* senses;
  NavMeshAgent* agent;
  TacticalSoldier* mind;
  Animator* anim;
  GameObject* body;
};

// Soldiers and a player on an open floor: walls on layer 0, the player's box on its own layer,
// soldiers' hit boxes on theirs (out of the sight mask, as in the game). One physics step a
// frame. Bullets come from a small list and every shot's time is kept.
struct TacticalSoldierTest : ::testing::Test {
  Engine eng;
  GameObject& player = eng.createObject("Robot");
  std::vector<GameObject*> bullets;
  std::vector<double> shotTimes;
  int hits = 0;

  TacticalSoldierTest() {
    // A fixed seed makes the engine's random numbers the same on each run, so a failure can be
    // repeated.
    eng.random().setSeed(11);
    player.tag = "Player";
    // The box carries the tag and layer itself, since it is the box that sight lines and bullets
    // meet. It is 2 high and raised by 1, so it stands on the floor at the player's position.
    GameObject& box = eng.createObject("Box", &player.transform());
    box.tag = "Player";
    box.layer = kPlayerLayer;
    box.addComponent<BoxCollider>().setSize({1, 2, 1});
    box.transform().setLocalPosition({0, 1, 0});
    for (int i = 0; i < 24; ++i) {
      GameObject& b = eng.createObject("Bullet");
      b.addComponent<SoldierBullet>();
      b.setActive(false);
      bullets.push_back(&b);
    }
  }

  // Builds a complete soldier that aims at the player. Spread is 0 so that shots go where they are
  // aimed, and repositionAfter is so long that a soldier stays at its spot unless a test shortens
  // it or breaks its line.
  Soldier soldier(Vec3 at, float heading = 0) {
    GameObject& s = eng.createObject("Soldier");
    s.transform().setPosition(at);
    s.transform().setEulerAngles({0, heading, 0});
    Soldier out{};
    out.obj = &s;
    out.health = &s.addComponent<SoldierHealth>();
    out.gun = &s.addComponent<SoldierGun>();
    out.senses = &s.addComponent<SoldierSenses>();
    out.agent = &s.addComponent<NavMeshAgent>();
    out.anim = &s.addComponent<Animator>();
    out.anim->setController(TacticalSoldier::makeAnimatorController());
    out.mind = &s.addComponent<TacticalSoldier>();
    GameObject& body = eng.createObject("Body", &s.transform());
    body.layer = kSoldierLayer;
    body.transform().setLocalPosition({0, 0.9f, 0});
    body.addComponent<BoxCollider>().setSize({0.6f, 1.8f, 0.4f});
    body.addComponent<HitBox>().health = out.health;
    out.body = &body;

    SoldierGun& g = *out.gun;
    g.target = &player.transform();
    g.range = 30;
    g.viewAngle = 120;
    g.turnSpeed = 360;
    g.spread = 0;
    g.firstShotDelay = 0.3f;
    g.fireInterval = 1;
    g.burstCount = 3;
    g.burstInterval = 0.1f;
    g.bulletSpeed = 200;
    g.sightMask = Physics::layerBit(kWallLayer) | Physics::layerBit(kPlayerLayer);
    g.bulletMask = g.sightMask;
    // Hands out the first hidden bullet and notes the time, so shotTimes has one entry for each
    // bullet given out. With all 24 in use it returns null and notes nothing. All soldiers share
    // the list, so a test that reads it should let only one of them fire.
    g.requestBullet = [this]() -> GameObject* {
      for (GameObject* b : bullets)
        if (!b->activeSelf()) {
          shotTimes.push_back(eng.time().fixedTime);
          b->setActive(true);
          return b;
        }
      return nullptr;
    };
    g.onTargetHit = [this](float) { ++hits; };
    TacticalSoldier& m = *out.mind;
    m.firingRange = 15;
    m.closestRange = 5;
    m.repositionAfter = 100;
    return out;
  }

  GameObject& wall(Vec3 at, Vec3 size = {4, 4, 0.5f}) {
    GameObject& w = eng.createObject("Wall");
    w.layer = kWallLayer;
    w.addComponent<BoxCollider>().setSize(size);
    // The given point is on the floor: a wall 4 high is lifted by 2 so that it spans 0 to 4.
    w.transform().setPosition(at + Vec3{0, size.y / 2, 0});
    return w;
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) eng.frame(kStep);
  }
  // Steps until `done` holds or `seconds` pass; true when it held.
  template <class F>
  bool stepUntil(float seconds, F done) {
    // The condition is tested before each step and once more after the last, so one that already
    // holds costs no step. Callers also use it to collect things along the way, as it sees the
    // state after every step.
    for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
      if (done()) return true;
      step();
    }
    return done();
  }
  // Shots closer than half the pause between bursts are of one burst.
  std::vector<int> bursts(float pause) const {
    std::vector<int> out;
    for (size_t i = 0; i < shotTimes.size(); ++i) {
      // With a pause of 1 the limit is 0.5 s. Shots at 0, 0.1, 0.2 and 1.2 s give gaps of 0.1, 0.1
      // and 1.0, and so the groups {3, 1}.
      if (i == 0 || shotTimes[i] - shotTimes[i - 1] > pause / 2)
        out.push_back(1);
      else
        ++out.back();
    }
    return out;
  }
};

TEST_F(TacticalSoldierTest, HearsAShotWithinTheNoisesRadiusAndNotBeyond) {
  // A noise is heard when its distance is at most radius times hearing. With a radius of 25,
  // hearing 0.5 reaches 12.5, so 15 is too far, while hearing 2 reaches 50 and takes in 40. The
  // edge itself counts.
  struct Case {
    const char* name;
    float distance;
    float radius;
    float hearing;
    bool dead;
    bool hears;
  } cases[] = {
      {"well inside", 10, 25, 1, false, true},     {"on the edge", 25, 25, 1, false, true},
      {"just beyond", 25.5f, 25, 1, false, false}, {"hard of hearing", 15, 25, 0.5f, false, false},
      {"sharp ears", 40, 25, 2, false, true},      {"dead", 5, 25, 1, true, false},
  };
  player.setActive(false);  // nothing to see; only the noise
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Soldier s = soldier({0, 0, 0});
    s.senses->hearing = c.hearing;
    s.mind->turnSpeed = 400;
    step();
    if (c.dead) s.health->instantDeath();
    // Behind it, and behind a wall: hearing needs neither the cone nor the line.
    const Vec3 at{0, 0, -c.distance};
    GameObject& w = wall({0, 0, -2});
    // Noise is reported to no soldier in particular, so whoever is alive and near enough picks it
    // up. This is also why an earlier case's soldier must be gone by now.
    SoldierSenses::reportNoise(at, c.radius);
    step();
    EXPECT_EQ(s.mind->state() == State::Alert, c.hears)
        << TacticalSoldier::stateName(s.mind->state());
    EXPECT_EQ(s.senses->hasLastKnown(), c.hears);
    if (c.hears) {
      EXPECT_EQ(s.senses->lastKnownPosition(), at);
      // 25 steps of 0.02 s at 400 degrees a second allow 200 degrees, enough for the half turn to
      // the noise behind it.
      step(25);  // turns to the noise
      EXPECT_EQ(s.mind->state(), State::Alert);
      EXPECT_NEAR(std::abs(deltaAngle(s.obj->transform().eulerAngles().y, 180)), 0, 1);
    }
    eng.destroy(*s.obj);
    eng.destroy(w);
    step();
  }
  // Gone soldiers hear nothing and leave nothing behind to call.
  SoldierSenses::reportNoise({0, 0, 0}, 100);
}

TEST_F(TacticalSoldierTest, PatrolsItsWaypointsInOrderAtAWalk) {
  player.setActive(false);
  Soldier s = soldier({0, 0, 0});
  s.mind->waypoints = {{0, 0, 6}, {6, 0, 6}, {6, 0, 0}};
  s.mind->waypointPause = 0.5f;
  s.mind->walkSpeed = 2;
  std::vector<int> reached;
  bool walked = false, stood = false;
  for (int i = 0; i < static_cast<int>(20 / kStep); ++i) {
    step();
    const Vec3 at = s.obj->transform().position();
    // Notes a waypoint on coming within 0.6 m of it, but not again while it is the last one noted.
    // Standing there for the pause therefore counts once.
    for (int w = 0; w < 3; ++w)
      if (flatDistance(at, s.mind->waypoints[w]) < 0.6f && (reached.empty() || reached.back() != w))
        reached.push_back(w);
    EXPECT_LE(s.agent->velocity().length(), 2.001f);
    walked |= s.anim->isInState("Walk");
    // Idle counts only after the first waypoint, so standing about at the start does not pass for
    // the pause.
    stood |= s.anim->isInState("Idle") && reached.size() > 0;
    ASSERT_EQ(s.mind->state(), State::Patrol);
  }
  // 6 + 6 + 8.5 + 6 m at 2 m/s with half a second at each point: round once and on.
  ASSERT_GE(reached.size(), 5u);
  const std::vector<int> order{0, 1, 2, 0, 1};
  EXPECT_TRUE(std::equal(order.begin(), order.end(), reached.begin()));
  EXPECT_TRUE(walked);
  EXPECT_TRUE(stood);
  EXPECT_TRUE(shotTimes.empty());
}

// Seen from too far, or heard from behind a wall: either way it runs to a spot within firing
// range with a clear line to the player, and fires from there in bursts.
TEST_F(TacticalSoldierTest, TakesASpotWithAClearLineAndFiresInBursts) {
  // The first player stands 26 m off: inside the gun's range of 30, so it is seen, but beyond the
  // firing range of 15. The second is near enough but hidden, so the soldier has to be told by a
  // noise.
  struct Case {
    const char* name;
    Vec3 playerAt;
    bool wallBetween;
  } cases[] = {
      {"seen beyond firing range", {0, 0, 26}, false},
      {"heard behind a wall", {0, 0, 12}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shotTimes.clear();
    hits = 0;
    player.transform().setPosition(c.playerAt);
    GameObject* w = c.wallBetween ? &wall({0, 0, 6}) : nullptr;
    Soldier s = soldier({0, 0, 0});
    step();
    if (c.wallBetween) {
      EXPECT_FALSE(s.senses->seesTarget());
      SoldierSenses::reportNoise(c.playerAt, 30);
    }
    ASSERT_TRUE(stepUntil(2, [&] { return s.mind->state() == State::MoveToFire; }));
    EXPECT_TRUE(shotTimes.empty()) << "no shots on the way";
    bool searched = false;
    ASSERT_TRUE(stepUntil(10, [&] {
      searched |= s.mind->state() == State::Search;
      return s.mind->state() == State::Fire;
    })) << TacticalSoldier::stateName(s.mind->state());
    EXPECT_FALSE(searched) << "went straight to a spot that has the line";
    const Vec3 spot = s.obj->transform().position();
    // The spot is chosen within 15 m, but the agent may stop up to arriveDistance short of it. The
    // lower bound is closestRange, 5, less a little for rounding.
    EXPECT_LE(flatDistance(spot, c.playerAt), 15 + s.mind->arriveDistance);
    EXPECT_GE(flatDistance(spot, c.playerAt), 4.99f);
    EXPECT_TRUE(s.gun->clearLine(spot + Vec3{0, 1.5f, 0}, c.playerAt + Vec3{0, 1.1f, 0}));
    EXPECT_TRUE(shotTimes.empty());

    bool sawFire = false;
    for (int i = 0; i < static_cast<int>(4.5f / kStep); ++i) {
      step();
      sawFire |= s.anim->isInState("Fire");
    }
    EXPECT_EQ(s.mind->state(), State::Fire);
    EXPECT_TRUE(flatDistance(s.obj->transform().position(), spot) < 0.01f) << "holds its spot";
    // Three shots 0.1 s apart, then a second's pause.
    const std::vector<int> b = bursts(1);
    // A burst takes 0.2 s and the pause 1 s, so one starts every 1.2 s. The 4.5 s run holds at
    // least three even after the time spent aiming.
    ASSERT_GE(b.size(), 3u);
    // The last group is left out, because the run may end in the middle of it.
    for (size_t i = 0; i + 1 < b.size(); ++i) EXPECT_EQ(b[i], 3) << i;
    for (size_t i = 1; i < shotTimes.size(); ++i) {
      const double gap = shotTimes[i] - shotTimes[i - 1];
      EXPECT_TRUE(std::abs(gap - 0.1) < 0.03 || std::abs(gap - 1.0) < 0.03) << i << ": " << gap;
    }
    // The gun counts a burst only when its third shot is out, so an unfinished last group makes
    // its count one lower than the number of groups.
    EXPECT_EQ(s.gun->burstsFired, static_cast<int>(b.size()) - (b.back() < 3 ? 1 : 0));
    EXPECT_GT(hits, 0);
    EXPECT_TRUE(sawFire);
    eng.destroy(*s.obj);
    if (w) eng.destroy(*w);
    step();
  }
}

TEST_F(TacticalSoldierTest, LosesThePlayerSearchesWhereItWasAndGoesBackToPatrol) {
  Soldier s = soldier({0, 0, 0});
  s.mind->waypoints = {{-10, 0, -10}, {-14, 0, -10}};
  s.mind->lookRoundSeconds = 2;
  player.transform().setPosition({0, 0, 10});
  ASSERT_TRUE(stepUntil(6, [&] { return s.mind->state() == State::Fire; }));
  const Vec3 lastSeen = player.transform().position();
  // About 85 m from the soldier's starting point, far outside the gun's range of 30.
  player.transform().setPosition({60, 0, 60});  // gone, out of sight and range
  std::vector<State> went;
  float nearest = 1e9f;
  bool lookedRound = false;
  float turned = 0;
  float heading = s.obj->transform().eulerAngles().y;
  for (int i = 0; i < static_cast<int>(20 / kStep) && s.mind->state() != State::Patrol; ++i) {
    step();
    const State now = s.mind->state();
    // Keeps the order of states without repeats. Fire is skipped, so the first entry is the state
    // the soldier went to on leaving its spot.
    if (now != State::Fire && (went.empty() || went.back() != now)) went.push_back(now);
    if (s.mind->state() == State::Search) {
      nearest = std::min(nearest, flatDistance(s.obj->transform().position(), lastSeen));
      const float h = s.obj->transform().eulerAngles().y;
      // Only turning done at the place where the player was last seen counts as looking round;
      // turning on the way there does not.
      if (flatDistance(s.obj->transform().position(), lastSeen) < 0.6f)
        turned += std::abs(deltaAngle(heading, h));
      // Updated on the way as well, so the first difference measured on arrival is one step's turn
      // and not the whole change of heading since the search began.
      heading = h;
      lookedRound = turned >= 300;
    }
  }
  ASSERT_FALSE(went.empty());
  EXPECT_EQ(went.front(), State::Reposition);
  EXPECT_NE(std::find(went.begin(), went.end(), State::Search), went.end());
  EXPECT_EQ(went.back(), State::Patrol);
  EXPECT_LT(nearest, 0.6f) << "went to where it last saw the player";
  EXPECT_TRUE(lookedRound);
  EXPECT_FALSE(s.senses->hasLastKnown()) << "forgot the player once back on patrol";
  // And walks its round again, to the nearer point first.
  EXPECT_EQ(s.mind->waypointIndex(), 0);
  EXPECT_TRUE(stepUntil(15, [&] {
    return flatDistance(s.obj->transform().position(), s.mind->waypoints[0]) < 0.6f;
  }));
}

TEST_F(TacticalSoldierTest, MovesOnWhenTheLineIsLostAndAfterFiringAWhile) {
  struct Case {
    const char* name;
    bool blockLine;
    float repositionAfter;
  } cases[] = {
      {"a wall drops in the way", true, 100},
      {"time to move", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player.transform().setPosition({0, 0, 10});
    Soldier s = soldier({0, 0, 0});
    s.mind->repositionAfter = c.repositionAfter;
    ASSERT_TRUE(stepUntil(6, [&] { return s.mind->state() == State::Fire; }));
    const Vec3 held = s.obj->transform().position();
    // Halfway between the soldier and the player, so the wall cuts the line wherever the soldier
    // has chosen to stand.
    const Vec3 ahead = held + (player.transform().position() - held) * 0.5f;
    GameObject* w = c.blockLine ? &wall({ahead.x, 0, ahead.z}, {3, 4, 0.5f}) : nullptr;
    // An upper limit only, as the wait ends once the state is seen. For a repositionAfter of 2 it
    // is 4.6 s.
    ASSERT_TRUE(stepUntil(c.repositionAfter * 1.3f + 2,
                          [&] { return s.mind->state() == State::Reposition; }));
    ASSERT_TRUE(stepUntil(10, [&] { return s.mind->state() == State::Fire; }))
        << TacticalSoldier::stateName(s.mind->state());
    const Vec3 now = s.obj->transform().position();
    // The new spot must be 4 m or more from the old one, less a little for rounding.
    EXPECT_GE(flatDistance(now, held), 3.99f);
    EXPECT_TRUE(
        s.gun->clearLine(now + Vec3{0, 1.5f, 0}, player.transform().position() + Vec3{0, 1.1f, 0}));
    eng.destroy(*s.obj);
    if (w) eng.destroy(*w);
    step();
  }
}

TEST_F(TacticalSoldierTest, ChoosesDestinationsOnABudget) {
  player.setActive(false);
  // One static budget shared by all soldiers. It outlives this test, so it is set to 4 again below
  // for the tests that follow.
  TacticalSoldier::repathsPerStep = 2;
  std::vector<Soldier> squad;
  for (int i = 0; i < 10; ++i) {
    squad.push_back(soldier({i * 2.f - 10, 0, 0}));
    // Each waypoint is 20 m ahead, too far to reach in the 0.4 s this test runs, so no soldier
    // loses its path by arriving and the count of paths only has reason to grow.
    squad.back().mind->waypoints = {{i * 2.f - 10, 0, 20}};
  }
  int most = 0, total = 0;
  for (int k = 0; k < 20; ++k) {
    int before = 0, after = 0;
    for (const Soldier& s : squad) before += s.agent->hasPath();
    step();
    for (const Soldier& s : squad) after += s.agent->hasPath();
    // The growth in one step is the number of paths handed out in it. Ten soldiers at two a step
    // need at least five steps; twenty leave room.
    most = std::max(most, after - before);
    total = after;
  }
  TacticalSoldier::repathsPerStep = 4;
  EXPECT_EQ(total, 10) << "every one got its path in the end";
  EXPECT_LE(most, 2);
}

TEST_F(TacticalSoldierTest, ADeadSoldierLiesDownFallsSilentAndLetsShotsThrough) {
  player.transform().setPosition({0, 0, 10});
  Soldier front = soldier({0, 0, 0});
  Soldier back = soldier({0, 0, -3});
  // Without a target it has nothing to shoot at, so the shot times are those of the front soldier.
  back.gun->target = Ref<Transform>();  // stands behind the first
  int deaths = 0;
  front.health->onDeath.addListener([&](SoldierHealth&) { ++deaths; });
  ASSERT_TRUE(stepUntil(6, [&] { return front.mind->state() == State::Fire; }));
  step(10);
  const Vec3 from{0, 1.2f, 15};
  RaycastHit hit;
  // The ray looks at soldiers' boxes alone. It starts at z 15 and runs towards -Z straight through
  // the player at z 10, which would otherwise stop it.
  const LayerMask soldiers = Physics::layerBit(kSoldierLayer);
  ASSERT_TRUE(Physics::raycast(from, -Vec3::forward(), hit, 30, soldiers));
  EXPECT_EQ(hit.gameObject(), front.body);

  // Three killing blows by both routes before any step runs: only the first may report a death.
  front.body->getComponent<HitBox>()->damage(500, 5, -Vec3::forward());
  front.health->instantDeath();
  front.body->getComponent<HitBox>()->damage(500, 5, -Vec3::forward());
  step();
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(front.mind->state(), State::Dead);
  EXPECT_FALSE(front.agent->enabled());
  EXPECT_TRUE(front.anim->isInState("Death"));
  ASSERT_TRUE(Physics::raycast(from, -Vec3::forward(), hit, 30, soldiers));
  EXPECT_EQ(hit.gameObject(), back.body) << "the shot passes to the one behind";

  // Read once the soldier is dead, so a single later shot would show. The noise below must not
  // rouse it either.
  const size_t fired = shotTimes.size();
  step(static_cast<int>(0.6f / kStep));
  EXPECT_TRUE(front.health->isDown());
  EXPECT_NEAR(front.obj->transform().up().y, 0, 1e-3f);
  EXPECT_LT(front.obj->transform().up().z, -0.99f) << "falls the way the shot pushed it";
  SoldierSenses::reportNoise({0, 0, 0}, 50);
  step(static_cast<int>(3 / kStep));
  EXPECT_EQ(shotTimes.size(), fired);
  EXPECT_EQ(front.mind->state(), State::Dead);
  EXPECT_EQ(deaths, 1);
}

// A long fight must not fill the city with bodies: each lies a while, sinks and goes.
TEST_F(TacticalSoldierTest, AFallenBodySinksAndGoesAfterAWhileUnlessToldToStay) {
  // The checks fall at 9, 11.5 and 12.5 s. With bodySeconds at 12 the body is there at 9, more
  // than 0.3 lower but still there at 11.5, and gone at 12.5. A negative value keeps it lying at
  // the same height.
  struct Case {
    float bodySeconds;
    bool gone;
  } cases[] = {{12, true}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bodySeconds);
    Soldier s = soldier({0, 0, 0});
    s.gun->target = Ref<Transform>();
    s.mind->bodySeconds = c.bodySeconds;
    // Reads as empty once the body has removed itself, where the plain pointer in s would dangle.
    Ref<GameObject> obj(s.obj);
    s.health->instantDeath();
    step(static_cast<int>(9 / kStep));
    ASSERT_TRUE(obj);
    const float lying = obj->transform().position().y;
    step(static_cast<int>(2.5f / kStep));
    ASSERT_TRUE(obj) << "still there in its last seconds";
    if (c.gone) {
      EXPECT_LT(obj->transform().position().y, lying - 0.3f) << "sinking";
    } else {
      EXPECT_FLOAT_EQ(obj->transform().position().y, lying);
    }
    step(static_cast<int>(1 / kStep));
    EXPECT_EQ(static_cast<bool>(obj), !c.gone);
    // The body that stays has to be removed by the test.
    if (obj) eng.destroy(*obj);
    step();
  }
}

TEST_F(TacticalSoldierTest, AHitFlinchesTheAnimator) {
  player.setActive(false);
  Soldier s = soldier({0, 0, 0});
  step(2);
  // 10 of 100 health: enough for a flinch, not a death. Half a second later the animator must have
  // come back to Idle by itself.
  s.body->getComponent<HitBox>()->damage(10, 1, Vec3::forward());
  step(2);
  EXPECT_TRUE(s.anim->isInState("Hit"));
  step(static_cast<int>(0.5f / kStep));
  EXPECT_TRUE(s.anim->isInState("Idle"));
}

// The soldier writes only what its animator does not already hold: whatever else changed the
// parameters since its last step (another script, a restart on being shown again, a new
// controller) is put right on the next one.
TEST_F(TacticalSoldierTest, PutsItsAnimatorsParametersBackWhenSomethingElseChangedThem) {
  struct Case {
    const char* name;
    void (*meddle)(Animator&);
  } cases[] = {
      {"another writer",
       [](Animator& a) {
         // Each value is the opposite of what an alert, living soldier standing still should have,
         // so all three have to be written again.
         a.setBool("Aim", false);
         a.setBool("Dead", true);
         a.setFloat("Speed", 7);
       }},
      {"shown again",
       [](Animator& a) {
         a.setEnabled(false);
         a.setEnabled(true);
       }},
      {"a new controller",
       [](Animator& a) { a.setController(TacticalSoldier::makeAnimatorController()); }},
  };
  player.setActive(false);  // nothing to see; a noise alerts it, and it aims while alert
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Soldier s = soldier({0, 0, 0});
    // Long enough that the soldier stays alert throughout, so Aim is expected to be true both
    // before and after the meddling.
    s.mind->alertSeconds = 100;
    step();
    SoldierSenses::reportNoise({0, 0, 5}, 25);
    step(2);
    ASSERT_EQ(s.mind->state(), State::Alert);
    ASSERT_TRUE(s.anim->getBool("Aim"));
    c.meddle(*s.anim);
    // A single step must be enough to put the parameters right.
    step();
    EXPECT_TRUE(s.anim->getBool("Aim"));
    EXPECT_FALSE(s.anim->getBool("Dead"));
    EXPECT_EQ(s.anim->getFloat("Speed"), 0);
    eng.destroy(*s.obj);
    step();
  }
}

}  // namespace
