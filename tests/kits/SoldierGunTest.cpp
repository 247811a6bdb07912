#include "kits/SoldierGun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kits/SoldierBullet.h"
#include "kits/SoldierHealth.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"

using namespace engine;

namespace {

constexpr int kWallLayer = 3;
constexpr int kTargetLayer = 9;

// A soldier at the origin facing +Z, a target tagged "Player" ahead of it, and a handful of
// bullets handed out by the gun's hook, first hidden one first.
struct SoldierGunTest : ::testing::Test {
  Engine eng;
  GameObject& soldier = eng.createObject("Soldier");
  SoldierHealth& health = soldier.addComponent<SoldierHealth>();
  SoldierGun& gun = soldier.addComponent<SoldierGun>();
  GameObject& target = eng.createObject("Robot");
  std::vector<GameObject*> bullets;
  float damageTaken = 0;
  int hits = 0;

  SoldierGunTest() {
    target.tag = "Player";
    target.layer = kTargetLayer;
    target.addComponent<BoxCollider>().setSize({1, 2.4f, 1});
    target.transform().setPosition({0, 0, 10});
    for (int i = 0; i < 4; ++i) {
      GameObject& b = eng.createObject("Bullet");
      b.addComponent<SoldierBullet>();
      b.setActive(false);
      bullets.push_back(&b);
    }
    gun.target = &target.transform();
    gun.targetOffset = {0, 0, 0};
    gun.eyeOffset = {0, 0, 0};
    gun.range = 20;
    gun.viewAngle = 120;
    gun.turnSpeed = 90;
    gun.fireInterval = 1;
    gun.firstShotDelay = 0.5f;
    gun.spread = 0;
    gun.damage = 7;
    gun.bulletSpeed = 50;
    gun.sightMask =
        Physics::layerBit(0) | Physics::layerBit(kWallLayer) | Physics::layerBit(kTargetLayer);
    gun.bulletMask = gun.sightMask;
    gun.requestBullet = [this]() -> GameObject* {
      for (GameObject* b : bullets)
        if (!b->activeSelf()) {
          b->setActive(true);
          return b;
        }
      return nullptr;
    };
    gun.onTargetHit = [this](float d) {
      damageTaken += d;
      ++hits;
    };
  }

  GameObject& wall(Vec3 at, int layer = kWallLayer) {
    GameObject& w = eng.createObject("Wall");
    w.layer = layer;
    w.addComponent<BoxCollider>().setSize({4, 4, 0.5f});
    w.transform().setPosition(at);
    return w;
  }
  void run(float seconds) {
    const int frames = static_cast<int>(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) eng.frame(1.f / 60);
  }
  int bulletsOut() const {
    int n = 0;
    for (GameObject* b : bullets) n += b->activeSelf();
    return n;
  }
};

TEST_F(SoldierGunTest, SeesOnlyInRangeInsideTheConeWithAClearLine) {
  struct Case {
    const char* name;
    Vec3 targetAt;
    bool withWall;
    Vec3 wallAt;
    bool sees;
  } cases[] = {
      {"ahead in range", {0, 0, 10}, false, {}, true},
      {"beyond range", {0, 0, 25}, false, {}, false},
      {"behind", {0, 0, -10}, false, {}, false},
      {"off to the side, outside the cone", {10, 0, 2}, false, {}, false},
      {"inside the cone, off axis", {5, 0, 10}, false, {}, true},
      {"a wall between", {0, 0, 10}, true, {0, 0, 5}, false},
      {"a wall beside the line", {0, 0, 10}, true, {6, 0, 5}, true},
      {"a wall behind the target", {0, 0, 10}, true, {0, 0, 13}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    target.transform().setPosition(c.targetAt);
    GameObject* w = c.withWall ? &wall(c.wallAt) : nullptr;
    eng.frame(1.f / 60);
    EXPECT_EQ(gun.seesTarget(), c.sees);
    if (w) {
      eng.destroy(*w);
      eng.frame(1.f / 60);
    }
  }
}

// The player's marker rides on whichever body the player is in: seeing that body is seeing
// the marker, but a wall the marker happens to sit beside is not.
TEST_F(SoldierGunTest, AMarkerOnABodyIsSeenThroughThatBody) {
  GameObject& marker = eng.createObject("Marker", &target.transform());
  gun.target = &marker.transform();
  eng.frame(1.f / 60);
  EXPECT_TRUE(gun.seesTarget());
  GameObject& w = wall({0, 0, 5});
  eng.frame(1.f / 60);
  EXPECT_FALSE(gun.seesTarget());
  eng.destroy(w);
}

// Soldiers looking at one target share where the point they aim at lies while the target stays
// put. Between two soldiers' looks the target, the point or the body carrying it may change,
// and the second soldier must see that.
TEST_F(SoldierGunTest, EachLookFindsThePointWhereItIsNow) {
  GameObject& body = eng.createObject("Body");
  GameObject& marker = eng.createObject("Marker", &body.transform());
  marker.transform().setLocalPosition({0, 0, 5});  // short of the target's box
  GameObject& far = eng.createObject("Far");
  far.transform().setPosition({0, 0, 40});
  SoldierGun& other = eng.createObject("Other").addComponent<SoldierGun>();
  other.range = gun.range;
  other.viewAngle = gun.viewAngle;
  other.eyeOffset = {0, 0, 0};
  other.sightMask = gun.sightMask;
  eng.frame(1.f / 60);
  struct Case {
    const char* name;
    void (*change)(GameObject& target, GameObject& body, SoldierGun& other, GameObject& far);
  } cases[] = {
      {"the target moves away",
       [](GameObject& t, GameObject&, SoldierGun&, GameObject&) {
         t.transform().setPosition({0, 0, 30});
       }},
      {"another target",
       [](GameObject&, GameObject&, SoldierGun& o, GameObject& f) { o.target = &f.transform(); }},
      {"another point on it",
       [](GameObject&, GameObject&, SoldierGun& o, GameObject&) { o.targetOffset = {0, 0, 15}; }},
      {"what carries it moves away",
       [](GameObject&, GameObject& b, SoldierGun&, GameObject&) {
         b.transform().setPosition({0, 0, 30});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool onBody = std::string(c.name) == "what carries it moves away";
    Transform& aimed = onBody ? marker.transform() : target.transform();
    target.transform().setPosition({0, 0, 10});
    body.transform().setPosition({0, 0, 0});
    gun.target = &aimed;
    other.target = &aimed;
    other.targetOffset = gun.targetOffset;
    ASSERT_TRUE(gun.seesTarget());
    ASSERT_TRUE(other.seesTarget());
    c.change(target, body, other, far);
    EXPECT_FALSE(other.seesTarget());
  }
}

TEST_F(SoldierGunTest, FiresAtTheCadenceAndEveryBulletHurtsAndComesBack) {
  run(0.4f);
  EXPECT_EQ(gun.shotsFired, 0);  // still taking aim
  run(0.2f);
  EXPECT_EQ(gun.shotsFired, 1);
  run(1.0f);  // 1.6 s
  EXPECT_EQ(gun.shotsFired, 2);
  run(1.8f);  // 3.4 s
  EXPECT_EQ(gun.shotsFired, 3);
  // Each lands 0.2 s after it leaves (10 m at 50 m/s).
  EXPECT_EQ(hits, 3);
  EXPECT_FLOAT_EQ(damageTaken, 21);
  EXPECT_EQ(bulletsOut(), 0);
}

TEST_F(SoldierGunTest, NoShotsWithoutASightOrOutOfRange) {
  for (Vec3 at : {Vec3{0, 0, 30}, Vec3{0, 0, -8}}) {
    target.transform().setPosition(at);
    run(3);
  }
  wall({0, 0, 5});
  target.transform().setPosition({0, 0, 10});
  run(3);
  EXPECT_EQ(gun.shotsFired, 0);
  EXPECT_EQ(hits, 0);
}

TEST_F(SoldierGunTest, TurnsTowardATargetOffAxisBeforeFiring) {
  target.transform().setPosition({8, 0, 8});  // 45 degrees right
  run(0.25f);
  EXPECT_EQ(gun.shotsFired, 0);
  const float heading = soldier.transform().eulerAngles().y;
  EXPECT_GT(heading, 15);
  EXPECT_LT(heading, 30);
  run(1);
  EXPECT_NEAR(soldier.transform().eulerAngles().y, 45, 1);
  EXPECT_EQ(gun.shotsFired, 1);
  run(0.5f);
  EXPECT_EQ(hits, 1);
}

// The cone follows viewAngle as it is changed between looks, either way.
TEST_F(SoldierGunTest, TheConeFollowsAChangedViewAngle) {
  gun.holdFire = true;  // it must not turn to the target
  target.transform().setPosition({5, 0, 10});  // some 27 degrees off the heading
  const struct {
    float viewAngle;
    bool sees;
  } cases[] = {{120, true}, {40, false}, {60, true}, {54, true}, {52, false}, {360, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.viewAngle);
    gun.viewAngle = c.viewAngle;
    eng.frame(1.f / 60);
    EXPECT_EQ(gun.seesTarget(), c.sees);
  }
}

// Holding its aim on a target standing still, it still turns back when something else turns
// it away, and follows the target once it moves.
TEST_F(SoldierGunTest, KeepsItsAimWhenTurnedAwayAndWhenTheTargetMoves) {
  auto offFrom = [&](float heading) {
    return std::fabs(deltaAngle(soldier.transform().eulerAngles().y, heading));
  };
  run(0.5f);
  ASSERT_LT(offFrom(0), 1e-3f);
  soldier.transform().setEulerAngles({0, 40, 0});
  run(0.1f);
  EXPECT_LT(offFrom(40 - 9), 1.5f);  // 90 degrees a second
  run(0.5f);
  EXPECT_LT(offFrom(0), 1e-3f);
  target.transform().setPosition({8, 0, 8});
  run(1);
  EXPECT_LT(offFrom(45), 1e-2f);
}

// It turns the short way to its target, also across the line behind it where the headings it
// reads (0 to 360) and the ones it wants (-180 to 180) are most of a turn apart.
TEST_F(SoldierGunTest, TurnsTheShortWayAcrossTheBack) {
  const struct {
    float from, to;
  } cases[] = {{170, -170}, {-170, 170}, {10, -10}, {350, 10}, {179, -179}, {-100, -140}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    soldier.transform().setEulerAngles({0, c.from, 0});
    const float rad = c.to * kDeg2Rad;
    target.transform().setPosition({10 * std::sin(rad), 0, 10 * std::cos(rad)});
    const float way = deltaAngle(c.from, c.to);
    run(0.05f);
    const float turned = deltaAngle(c.from, soldier.transform().eulerAngles().y);
    EXPECT_GT(turned * way, 0);
    EXPECT_LE(std::fabs(turned), std::fabs(way) + 1e-3f);
    run(1);
    EXPECT_LT(std::fabs(deltaAngle(soldier.transform().eulerAngles().y, c.to)), 1e-2f);
  }
}

TEST_F(SoldierGunTest, ADeadSoldierStopsFiring) {
  run(1.7f);
  ASSERT_EQ(gun.shotsFired, 2);
  health.instantDeath();
  // Whatever pose the body ends in, even one still facing the target.
  soldier.transform().setEulerAngles({0, 0, 0});
  run(4);
  EXPECT_EQ(gun.shotsFired, 2);
  EXPECT_EQ(bulletsOut(), 0);
}

TEST_F(SoldierGunTest, ABulletThatMeetsSomethingElseHurtsNobody) {
  // The soldier sees past the glass, but bullets stop at it.
  wall({0, 0, 5});
  gun.sightMask = Physics::layerBit(kTargetLayer);
  run(2.5f);
  EXPECT_EQ(gun.shotsFired, 2);
  EXPECT_EQ(hits, 0);
  EXPECT_EQ(bulletsOut(), 0);
}

TEST_F(SoldierGunTest, ATargetWithoutTheBulletsTagIsNotHurt) {
  target.tag = "Untagged";
  run(2.5f);
  EXPECT_EQ(gun.shotsFired, 2);
  EXPECT_EQ(hits, 0);
  EXPECT_EQ(bulletsOut(), 0);
}

}  // namespace

namespace {

TEST_F(SoldierGunTest, FiresInBurstsWithAPauseBetween) {
  struct Case {
    int count;
    float interval;
    float pause;
  } cases[] = {{1, 0.1f, 1}, {3, 0.1f, 1}, {4, 0.2f, 0.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    GameObject& s = eng.createObject("Burster");
    s.transform().setPosition({3, 0, 0});
    auto& g = s.addComponent<SoldierGun>();
    g.target = gun.target;
    g.targetOffset = {};
    g.eyeOffset = {};
    g.spread = 0;
    g.firstShotDelay = 0.3f;
    g.burstCount = c.count;
    g.burstInterval = c.interval;
    g.fireInterval = c.pause;
    g.bulletSpeed = 500;
    g.sightMask = gun.sightMask;
    g.bulletMask = gun.sightMask;
    g.requestBullet = gun.requestBullet;
    gun.holdFire = true;  // the fixture's own soldier stays out of it
    std::vector<double> times;
    const double start = eng.time().fixedTime;
    int last = 0;
    for (int i = 0; i < 250; ++i) {  // 5 s
      eng.frame(Time::kFixedDeltaTime);
      if (g.shotsFired != last) times.push_back(eng.time().fixedTime);
      last = g.shotsFired;
    }
    ASSERT_GE(times.size(), 4u);
    EXPECT_NEAR(times[0] - start, 0.3, 0.05) << "the first shot waits for the aim";
    // Every count-th gap is the pause, the others the interval.
    for (size_t i = 1; i < times.size(); ++i) {
      const double want = i % c.count == 0 ? c.pause : c.interval;
      EXPECT_NEAR(times[i] - times[i - 1], want, 0.025) << i;
    }
    EXPECT_EQ(g.burstsFired, g.shotsFired / c.count);
    eng.destroy(s);
  }
  EXPECT_EQ(gun.shotsFired, 0);
}

TEST_F(SoldierGunTest, HeldFireNeitherTurnsNorFiresAndDropsTheBurst) {
  gun.burstCount = 3;
  gun.burstInterval = 0.2f;
  gun.fireInterval = 3;
  target.transform().setPosition({5, 0, 10});
  run(0.8f);  // turned, first shot at 0.5 s, second at 0.7 s
  ASSERT_EQ(gun.shotsFired, 2);
  gun.holdFire = true;
  const float heading = soldier.transform().eulerAngles().y;
  target.transform().setPosition({-4, 0, 10});
  run(2);
  EXPECT_EQ(gun.shotsFired, 2);
  EXPECT_FLOAT_EQ(soldier.transform().eulerAngles().y, heading);
  gun.holdFire = false;
  run(3);
  // Aim first, then a whole burst of three: the broken one is not finished off.
  EXPECT_EQ(gun.shotsFired, 5);
  EXPECT_EQ(gun.burstsFired, 1);
}

// Spread measured over many seeded shots: it grows with the distance beyond the steady range
// and with the target's speed, as spreadAt() says.
TEST_F(SoldierGunTest, AccuracyFallsWithDistanceAndTargetSpeed) {
  struct Case {
    float distance;
    float speed;
    float spread;  // degrees, each axis, either way
  } cases[] = {{8, 0, 1}, {25, 0, 4}, {8, 8, 5}, {25, 8, 8}, {60, 20, 9}};
  gun.spread = 1;
  gun.spreadPerMetre = 0.2f;
  gun.steadyRange = 10;
  gun.spreadPerSpeed = 0.5f;
  gun.maxSpread = 9;
  gun.range = 80;
  gun.viewAngle = 360;
  gun.turnSpeed = 5000;
  gun.aimTolerance = 180;
  gun.firstShotDelay = 0;
  gun.fireInterval = 0;
  gun.bulletSpeed = 2000;
  // The target's box would stop close bullets at once; let them fly.
  gun.bulletMask = Physics::layerBit(kWallLayer);
  eng.random().setSeed(3);
  std::vector<float> measured;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    SCOPED_TRACE(c.speed);
    EXPECT_FLOAT_EQ(gun.spreadAt(c.distance, c.speed), c.spread);
    // Round the soldier at a steady distance and speed.
    float angle = 0;
    auto place = [&] {
      target.transform().setPosition(
          {std::sin(angle) * c.distance, 0, std::cos(angle) * c.distance});
    };
    place();
    double total = 0;
    int n = 0, last = gun.shotsFired;
    for (int i = 0; i < 450; ++i) {
      angle += c.speed / c.distance * Time::kFixedDeltaTime;
      place();
      eng.frame(Time::kFixedDeltaTime);
      if (i < 50 || gun.shotsFired == last) {
        last = gun.shotsFired;
        continue;
      }
      last = gun.shotsFired;
      const Vec3 line =
          (target.transform().position() - soldier.transform().position()).normalized();
      total += std::acos(std::clamp(dot(line, gun.lastShotDirection()), -1.f, 1.f)) * kRad2Deg;
      ++n;
    }
    ASSERT_GE(n, 150);
    EXPECT_NEAR(gun.targetVelocity().length(), c.speed, 0.05f * c.speed + 0.01f);
    // Uniform over the square of ±spread: the mean angle off the line is 0.765 of the spread.
    const float mean = static_cast<float>(total / n);
    EXPECT_NEAR(mean / c.spread, 0.765f, 0.08f);
    measured.push_back(mean);
  }
  EXPECT_LT(measured[0], measured[1]);
  EXPECT_LT(measured[0], measured[2]);
  EXPECT_LT(measured[1], measured[3]);
  EXPECT_LT(measured[2], measured[3]);
}

// A target that jumps (a form change, a respawn) is not taken for one running very fast.
TEST_F(SoldierGunTest, AJumpingTargetIsNotTrackedAsFast) {
  run(0.5f);
  target.transform().setPosition({0, 0, 15});
  eng.frame(Time::kFixedDeltaTime);
  EXPECT_LT(gun.targetVelocity().length(), 0.01f);
}

}  // namespace

namespace {

// A bullet reports back to the gun that fired it: to a copied gun's own hook, and to nobody
// once its gun is gone.
TEST_F(SoldierGunTest, BulletsReportToTheGunThatFiredThem) {
  gun.bulletSpeed = 10;  // a second in flight
  GameObject& copy = eng.instantiate(soldier, {2, 0, 0}, Quat{});
  auto* other = copy.getComponent<SoldierGun>();
  ASSERT_NE(other, nullptr);
  int copyHits = 0;
  other->onTargetHit = [&](float) { ++copyHits; };
  run(0.6f);  // one shot each
  ASSERT_EQ(gun.shotsFired, 1);
  ASSERT_EQ(other->shotsFired, 1);
  eng.destroy(soldier);
  run(1.5f);
  EXPECT_EQ(copyHits, 1);
  EXPECT_EQ(hits, 0) << "the destroyed gun's bullet found no hook";
}

}  // namespace
