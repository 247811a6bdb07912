#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/physics/PhysicsTestSupport.h"

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

using Events = std::vector<std::string>;

class PhysicsTriggerTest : public PhysicsFixture {
 protected:
  enum Body { kNone, kKinematic, kDynamic };
  // A mover with an optional body; gravity off so only its transform moves it.
  GameObject& mover(const std::string& name, Vec3 pos, Body body, bool trigger) {
    GameObject& g = object(name, pos);
    g.addComponent<BoxCollider>().setIsTrigger(trigger);
    if (body != kNone) {
      auto& rb = g.addComponent<Rigidbody>();
      rb.setUseGravity(false);
      rb.setIsKinematic(body == kKinematic);
    }
    record(g);
    return g;
  }
};

TEST_F(PhysicsTriggerTest, EnterAndExitFollowTheRules) {
  struct Case {
    const char* name;
    Body volumeBody, moverBody;
    bool volumeTrigger, moverTrigger;
    bool events;
  } cases[] = {
      {"static trigger, dynamic mover", kNone, kDynamic, true, false, true},
      {"static trigger, kinematic mover", kNone, kKinematic, true, false, true},
      {"trigger on the body, static solid", kNone, kKinematic, false, true, true},
      {"dynamic trigger, static solid", kNone, kDynamic, false, true, true},
      {"two bodies, one trigger", kKinematic, kDynamic, true, false, true},
      {"two triggers, one with a body", kNone, kKinematic, true, true, true},
      {"static trigger, static solid", kNone, kNone, true, false, false},
      {"no trigger at all", kNone, kKinematic, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& volume = mover("volume", {0, 0, 0}, c.volumeBody, c.volumeTrigger);
    GameObject& m = mover("mover", {5, 0, 0}, c.moverBody, c.moverTrigger);
    step();
    EXPECT_EQ(take(), Events{});
    m.transform().setPosition({0.5f, 0, 0});
    step();
    if (c.events) {
      EXPECT_EQ(takeSorted(), (Events{"mover:enter:volume", "volume:enter:mover"}));
    } else {
      EXPECT_EQ(take(), Events{});
    }
    step(3);  // staying inside sends nothing more
    EXPECT_EQ(take(), Events{});
    m.transform().setPosition({5, 0, 0});
    step();
    if (c.events) {
      EXPECT_EQ(takeSorted(), (Events{"mover:exit:volume", "volume:exit:mover"}));
    } else {
      EXPECT_EQ(take(), Events{});
    }
    eng.destroy(volume);
    eng.destroy(m);
    step();
    take();
  }
}

// A sphere trigger touches a box by its nearest point: along a face, across an edge, at a corner,
// the same whether the box stands unturned or turned a quarter round to the same place.
TEST_F(PhysicsTriggerTest, SphereTriggerMeetsABoxByItsNearestPoint) {
  struct Case {
    const char* name;
    Vec3 at;  // the sphere's centre; the box spans ±(1, 0.5, 2), the sphere's radius is 0.5
    bool touches;
  } cases[] = {
      {"in front of a face", {1.49f, 0, 0}, true},
      {"off a face", {1.51f, 0, 0}, false},
      {"across an edge", {1.34f, 0.2f, 2.34f}, true},
      {"off an edge", {1.36f, 0.2f, 2.36f}, false},
      {"at a corner", {1.28f, 0.78f, 2.28f}, true},
      {"off a corner", {1.3f, 0.8f, 2.3f}, false},
      {"inside", {0.2f, 0.1f, -1.5f}, true},
  };
  for (bool turned : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (turned ? ", turned box" : ", unturned box"));
      BoxCollider& b = box("box", {}, turned ? Vec3{4, 1, 2} : Vec3{2, 1, 4});
      if (turned) b.transform().setRotation(Quat::euler(0, 90, 0));
      SphereCollider& s = sphere("sphere", c.at, 0.5f);
      s.setIsTrigger(true);
      s.gameObject().addComponent<Rigidbody>().setIsKinematic(true);
      record(s.gameObject());
      step();
      EXPECT_EQ(take(), c.touches ? Events{"sphere:enter:box"} : Events{});
      eng.destroy(b.gameObject());
      eng.destroy(s.gameObject());
      step();
      take();
    }
  }
}

// A trigger pair whose sides both stand still keeps its last answer: a change to either side
// after steps at rest, to its size, turn or place, however small, must still be heard at once,
// and so must putting it back.
TEST_F(PhysicsTriggerTest, PairAtRestHearsEitherSideChange) {
  BoxCollider& volume = box("volume", {}, {2, 2, 2});
  volume.setIsTrigger(true);
  record(volume.gameObject());
  // Beside the face at x = 1: the broadphase boxes and the bounding spheres meet, the shapes not.
  SphereCollider& ball = sphere("ball", {1.7f, 0, 0}, 0.5f);
  ball.gameObject().addComponent<Rigidbody>().setIsKinematic(true);
  record(ball.gameObject());
  struct Case {
    const char* name;
    std::function<void()> change, undo;
  };
  const Case cases[] = {
      {"ball grows", [&] { ball.setRadius(0.8f); }, [&] { ball.setRadius(0.5f); }},
      {"volume grows", [&] { volume.setSize({2.6f, 2, 2}); }, [&] { volume.setSize({2, 2, 2}); }},
      {"volume turns its corner out",
       [&] { volume.transform().setRotation(Quat::euler(0, 0, 45)); },
       [&] { volume.transform().setRotation(Quat::identity()); }},
      {"ball creeps in", [&] { ball.transform().setPosition({1.45f, 0, 0}); },
       [&] { ball.transform().setPosition({1.7f, 0, 0}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    step(3);
    EXPECT_EQ(take(), Events{});
    c.change();
    step();
    EXPECT_EQ(takeSorted(), (Events{"ball:enter:volume", "volume:enter:ball"}));
    step(3);
    EXPECT_EQ(take(), Events{});
    c.undo();
    step();
    EXPECT_EQ(takeSorted(), (Events{"ball:exit:volume", "volume:exit:ball"}));
  }
}

// A trigger that creeps stays inside the broadphase box it was given, and once at rest it is kept
// by the box it last had: a collider made beside where it came to, but clear of where it set
// out from, must meet it.
TEST_F(PhysicsTriggerTest, CreptTriggerIsFoundWhereItCameToRest) {
  GameObject& gate = mover("gate", {0, 0, 0}, kKinematic, true);
  step(4);
  for (int i = 1; i <= 10; ++i) {
    gate.transform().setPosition({0.02f * static_cast<float>(i), 0, 0});
    step();
  }
  step(4);  // at rest long enough to be settled
  EXPECT_EQ(take(), Events{});
  record(box("post", {1.12f, 0, 0}).gameObject());  // its near face at 0.62, the gate's at 0.7
  step();
  EXPECT_EQ(takeSorted(), (Events{"gate:enter:post", "post:enter:gate"}));
}

struct LeaveCase {
  const char* name;
  std::function<void(Engine&, GameObject&)> leave;
  Events expected;  // delivered at once
};

TEST_F(PhysicsTriggerTest, LeavingPhysicsInsideATriggerSendsAnExitAtOnce) {
  const LeaveCase cases[] = {
      {"object deactivated",
       [](Engine&, GameObject& g) { g.setActive(false); },
       {"volume:exit:mover"}},
      {"parent deactivated",
       [](Engine&, GameObject& g) { g.transform().parent()->gameObject().setActive(false); },
       {"volume:exit:mover"}},
      {"collider disabled",
       [](Engine&, GameObject& g) { g.getComponent<BoxCollider>()->setEnabled(false); },
       {"mover:exit:volume", "volume:exit:mover"}},
  };
  for (const LeaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& volume = object("volume", {});
    volume.addComponent<BoxCollider>().setIsTrigger(true);
    record(volume);
    GameObject& holder = object("holder", {});
    GameObject& m = object("mover", {0.5f, 0, 0}, &holder.transform());
    m.addComponent<BoxCollider>();
    m.addComponent<Rigidbody>().setIsKinematic(true);
    record(m);
    step();
    ASSERT_EQ(takeSorted(), (Events{"mover:enter:volume", "volume:enter:mover"}));
    c.leave(eng, m);
    EXPECT_EQ(takeSorted(), c.expected);
    step(2);
    EXPECT_EQ(take(), Events{});
    // Back in physics inside the volume: a fresh enter after the next step.
    holder.setActive(true);
    m.setActive(true);
    m.getComponent<BoxCollider>()->setEnabled(true);
    step();
    EXPECT_EQ(takeSorted(), (Events{"mover:enter:volume", "volume:enter:mover"}));
    eng.destroy(volume);
    eng.destroy(holder);
    step();
    take();
  }
}

TEST_F(PhysicsTriggerTest, DestroyedColliderInsideATriggerSendsAnExit) {
  GameObject& volume = object("volume", {});
  volume.addComponent<BoxCollider>().setIsTrigger(true);
  record(volume);
  GameObject& m = mover("mover", {0.5f, 0, 0}, kKinematic, false);
  step();
  ASSERT_EQ(takeSorted(), (Events{"mover:enter:volume", "volume:enter:mover"}));
  eng.destroy(m);
  step();  // the destroy happens at the end of this frame
  EXPECT_EQ(take(), (Events{"volume:exit:mover"}));
  step();
  EXPECT_EQ(take(), Events{});
}

TEST_F(PhysicsTriggerTest, BodyOnAParentMakesAChildColliderCount) {
  GameObject& volume = object("volume", {});
  volume.addComponent<BoxCollider>().setIsTrigger(true);
  record(volume);
  GameObject& root = object("root", {10, 0, 0});
  root.addComponent<Rigidbody>().setIsKinematic(true);
  record(root);
  GameObject& child = object("child", {10, 0, 2}, &root.transform());
  child.addComponent<SphereCollider>();
  record(child);
  step();
  EXPECT_EQ(take(), Events{});
  root.transform().setPosition({0, 0, -2});  // brings the child to the origin
  step();
  EXPECT_EQ(takeSorted(),
            (Events{"child:enter:volume", "root:enter:volume", "volume:enter:child"}));
  EXPECT_EQ(child.getComponent<SphereCollider>()->attachedRigidbody(),
            root.getComponent<Rigidbody>());
  // Without the body the pair no longer counts.
  root.getComponent<Rigidbody>()->setEnabled(false);
  step();
  EXPECT_EQ(takeSorted(), (Events{"child:exit:volume", "root:exit:volume", "volume:exit:child"}));
}

// The body that heard a pair's enter hears its exit, also when pairs before it in the list have
// ended in between and the body has gone since.
TEST_F(PhysicsTriggerTest, BodyHearsTheExitsOfPairsThatOutlivedOthers) {
  const struct {
    const char* name;
    float x;
  } volumes[] = {{"first", 0}, {"second", 1.5f}, {"third", 2}};
  for (const auto& v : volumes) box(v.name, {v.x, 0, 0}, {2, 2, 2}).setIsTrigger(true);
  GameObject& root = object("root", {0.8f, 0, 0});
  root.addComponent<Rigidbody>().setIsKinematic(true);
  record(root);
  object("child", {0.8f, 0, 0}, &root.transform()).addComponent<SphereCollider>();
  step();
  EXPECT_EQ(takeSorted(), (Events{"root:enter:first", "root:enter:second", "root:enter:third"}));
  root.transform().setPosition({1.8f, 0, 0});  // out of the first volume only
  step(2);
  EXPECT_EQ(take(), (Events{"root:exit:first"}));
  eng.destroy(*root.getComponent<Rigidbody>());
  step(2);
  EXPECT_EQ(takeSorted(), (Events{"root:exit:second", "root:exit:third"}));
}

TEST_F(PhysicsTriggerTest, HandlerThatDeactivatesTheOtherSideIsSafe) {
  // Pick-up style: the volume hides whatever enters it.
  struct Hider : Behaviour {
    void onTriggerEnter(Collider& other) override { other.gameObject().setActive(false); }
  };
  GameObject& volume = object("volume", {});
  volume.addComponent<BoxCollider>().setIsTrigger(true);
  volume.addComponent<Hider>();
  record(volume);
  GameObject& a = mover("a", {0.3f, 0, 0}, kKinematic, false);
  GameObject& b = mover("b", {-0.3f, 0, 0}, kKinematic, false);
  step();
  EXPECT_FALSE(a.activeInHierarchy());
  EXPECT_FALSE(b.activeInHierarchy());
  const Events e = take();
  // Each mover entered and then left at once; none of them heard anything once hidden.
  EXPECT_EQ(std::count(e.begin(), e.end(), "volume:enter:a"), 1);
  EXPECT_EQ(std::count(e.begin(), e.end(), "volume:exit:a"), 1);
  EXPECT_EQ(std::count(e.begin(), e.end(), "volume:enter:b"), 1);
  EXPECT_EQ(std::count(e.begin(), e.end(), "volume:exit:b"), 1);
  step();
  EXPECT_EQ(take(), Events{});
}

TEST_F(PhysicsTriggerTest, MovingStaticTriggerFindsSleepingBodies) {
  struct Case {
    const char* name;
    Body body;
  } cases[] = {{"dynamic body resting on the ground", kDynamic},
               {"kinematic body left alone", kKinematic}};
  box("ground", {0, -0.5f, 0}, {50, 1, 50});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& resting = mover("resting", {0, 0.5f, 0}, c.body, false);
    resting.getComponent<Rigidbody>()->setUseGravity(true);
    step(200);  // long enough to fall asleep
    ASSERT_TRUE(resting.getComponent<Rigidbody>()->isSleeping());
    take();
    // A trigger without a body, moved by its transform (a volume carried by a walking enemy).
    GameObject& volume = object("volume", {10, 0.5f, 0});
    volume.addComponent<BoxCollider>().setIsTrigger(true);
    record(volume);
    step();
    volume.transform().setPosition({0.5f, 0.5f, 0});
    step();
    EXPECT_EQ(takeSorted(), (Events{"resting:enter:volume", "volume:enter:resting"}));
    volume.transform().setPosition({10, 0.5f, 0});
    step();
    EXPECT_EQ(takeSorted(), (Events{"resting:exit:volume", "volume:exit:resting"}));
    eng.destroy(volume);
    eng.destroy(resting);
    step();
    take();
  }
}

TEST_F(PhysicsTriggerTest, SwitchingABodyToKinematicKeepsItsTriggerState) {
  GameObject& volume = object("volume", {});
  volume.addComponent<BoxCollider>().setIsTrigger(true);
  record(volume);
  GameObject& m = mover("mover", {0.5f, 0, 0}, kDynamic, false);
  step();
  ASSERT_EQ(takeSorted(), (Events{"mover:enter:volume", "volume:enter:mover"}));
  auto& rb = *m.getComponent<Rigidbody>();
  rb.setIsKinematic(true);
  step(2);
  EXPECT_EQ(take(), Events{});  // still inside: no exit, no second enter
  rb.setIsKinematic(false);
  m.transform().setPosition({5, 0, 0});
  step();
  EXPECT_EQ(takeSorted(), (Events{"mover:exit:volume", "volume:exit:mover"}));
}

TEST_F(PhysicsTriggerTest, SceneSwitchLeavesOnlyTheNewScenesColliders) {
  eng.registerScene("first", [&](Engine& e) {
    GameObject& volume = e.createObject("volume");
    volume.addComponent<BoxCollider>().setIsTrigger(true);
    GameObject& m = e.createObject("mover");
    m.transform().setPosition({0.5f, 0, 0});
    m.addComponent<BoxCollider>();
    m.addComponent<Rigidbody>().setIsKinematic(true);
  });
  eng.registerScene("second", [&](Engine& e) {
    e.createObject("wall").addComponent<BoxCollider>().transform().setPosition({0, 0, 10});
  });
  eng.loadSceneNow(0);
  step(3);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 0, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name, "volume");
  eng.loadScene("second");
  step(3);
  ASSERT_TRUE(Physics::raycast({0, 0, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name, "wall");
  EXPECT_EQ(eng.service<PhysicsWorld>().colliderCount(), 1);
  EXPECT_EQ(eng.service<PhysicsWorld>().bodyCount(), 0);
}

class PhysicsCollisionTest : public PhysicsFixture {};

TEST_F(PhysicsCollisionTest, FallingBodyReportsOneCollisionEnter) {
  GameObject& ground = box("ground", {0, -0.5f, 0}, {20, 1, 20}).gameObject();
  auto& groundRec = record(ground);
  GameObject& crate = box("crate", {0, 2, 0}).gameObject();
  crate.addComponent<Rigidbody>();
  auto& crateRec = record(crate);
  step(60);
  EXPECT_EQ(takeSorted(), (Events{"crate:collide:ground", "ground:collide:crate"}));
  // The fall from 1.5 m is about 5.4 m/s; the crate sees the ground coming up at it.
  EXPECT_NEAR(crateRec.last.relativeVelocity.y, 5.4f, 0.3f);
  EXPECT_NEAR(groundRec.last.relativeVelocity.y, -5.4f, 0.3f);
  EXPECT_TRUE(approx(crateRec.last.normal, {0, 1, 0}, 1e-2f));
  EXPECT_EQ(crateRec.last.thisCollider, crate.getComponent<BoxCollider>());
  EXPECT_EQ(groundRec.last.rigidbody, crate.getComponent<Rigidbody>());
  EXPECT_NEAR(crateRec.last.point.y, 0, 0.05f);
  step(100);  // resting contact: nothing more
  EXPECT_EQ(take(), Events{});
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
}

}  // namespace

namespace {

// Kinematic movers crossing rows of static triggers, stepped by the engine: each crossing is one
// enter and one exit on both sides, however the pairs are found.
TEST_F(PhysicsTriggerTest, MoversCrossingTriggersEnterAndExitOnce) {
  constexpr int kTriggers = 5, kMovers = 3;
  int enters = 0, exits = 0;
  class Count : public Behaviour {
   public:
    int* enters = nullptr;
    int* exits = nullptr;
    void onTriggerEnter(Collider&) override { ++*enters; }
    void onTriggerExit(Collider&) override { ++*exits; }
  };
  for (int i = 0; i < kTriggers; ++i) {
    BoxCollider& t = box("trigger" + std::to_string(i), {10.f * i, 0, 0}, {2, 2, 2});
    t.setIsTrigger(true);
    auto& c = t.gameObject().addComponent<Count>();
    c.enters = &enters;
    c.exits = &exits;
  }
  std::vector<Transform*> movers;
  for (int m = 0; m < kMovers; ++m) {
    GameObject& g = object("m" + std::to_string(m), {-5, 0, 0.3f * m});
    g.addComponent<SphereCollider>().setRadius(0.25f);
    g.addComponent<Rigidbody>().setIsKinematic(true);
    movers.push_back(&g.transform());
  }
  // 0.1 m a step, far past the last trigger: 5 crossings for each mover.
  for (int s = 0; s < 500; ++s) {
    for (Transform* t : movers) t->translate({0.1f, 0, 0});
    step();
  }
  EXPECT_EQ(enters, kTriggers * kMovers);
  EXPECT_EQ(exits, kTriggers * kMovers);

  // And back, now fast enough to skip far ahead of the broadphase's reach each step.
  enters = exits = 0;
  for (int s = 0; s < 50; ++s) {
    for (Transform* t : movers) t->translate({-1.f, 0, 0});
    step();
  }
  EXPECT_EQ(enters, kTriggers * kMovers);
  EXPECT_EQ(exits, kTriggers * kMovers);
}

// A trigger moved by re-parenting (and then by its new parent) finds the bodies where it is now,
// and leaves those it left.
TEST_F(PhysicsTriggerTest, ReparentedTriggerFollowsItsNewParent) {
  mover("a", {0, 0, 0}, kKinematic, false);
  mover("b", {20, 0, 0}, kKinematic, false);
  GameObject& carrier = object("carrier", {20, 0, 0});
  GameObject& zone = object("zone", {0, 0, 0});
  zone.addComponent<BoxCollider>().setIsTrigger(true);
  record(zone);
  step();
  EXPECT_EQ(takeSorted(), (Events{"a:enter:zone", "zone:enter:a"}));
  // Keeps its local pose under the carrier: it lands on b.
  zone.transform().setParent(&carrier.transform(), false);
  step();
  EXPECT_EQ(takeSorted(), (Events{"a:exit:zone", "b:enter:zone", "zone:enter:b", "zone:exit:a"}));
  carrier.transform().setPosition({0, 0, 0});
  step();
  EXPECT_EQ(takeSorted(), (Events{"a:enter:zone", "b:exit:zone", "zone:enter:a", "zone:exit:b"}));
  step(3);
  EXPECT_TRUE(take().empty());
}

}  // namespace
