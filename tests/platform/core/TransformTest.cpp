#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "platform/core/Engine.h"

using namespace engine;

namespace {

TEST(TransformMath, EulerConventionAndHeading) {
  struct Case {
    Vec3 euler;
    Vec3 forward;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}},
      {{0, 90, 0}, {1, 0, 0}},    // heading a points along (sin a, 0, cos a)
      {{0, -90, 0}, {-1, 0, 0}},
      {{0, 180, 0}, {0, 0, -1}},
      {{90, 0, 0}, {0, -1, 0}},   // positive pitch looks down
      {{0, 30, 0}, {0.5f, 0, 0.8660254f}},
  };
  for (const Case& c : cases) {
    Quat q = Quat::euler(c.euler);
    EXPECT_TRUE(approx(q * Vec3::forward(), c.forward)) << c.euler.x << "," << c.euler.y;
  }
}

TEST(TransformMath, EulerAnglesRoundTrip) {
  const Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 45, 5}, {30, 200, 100}};
  for (Vec3 e : cases) {
    Vec3 back = Quat::euler(e).eulerAngles();
    EXPECT_TRUE(approx(Quat::euler(back), Quat::euler(e))) << e.x << "," << e.y << "," << e.z;
    EXPECT_TRUE(approx(back, e, 1e-2f)) << back.x << "," << back.y << "," << back.z;
  }
}

TEST(TransformMath, ZIsAppliedFirstThenXThenY) {
  // Roll then pitch then yaw: right (1,0,0) rolled 90 about Z is up; pitch keeps up in the
  // YZ plane; yaw 90 then carries (0,0,1)-ish parts to +X.
  Quat q = Quat::euler(0, 90, 90);
  EXPECT_TRUE(approx(q * Vec3::right(), {0, 1, 0}));
  EXPECT_TRUE(approx(q * Vec3::forward(), {1, 0, 0}));
}

TEST(TransformMath, LookRotation) {
  Quat q = Quat::lookRotation({1, 0, 1});
  EXPECT_TRUE(approx(q * Vec3::forward(), Vec3(1, 0, 1).normalized()));
  EXPECT_TRUE(approx(q.eulerAngles().y, 45.f, 1e-3f));
  EXPECT_TRUE(approx(Quat::lookRotation({0, 1, 0}) * Vec3::forward(), {0, 1, 0}));
}

struct TransformTest : ::testing::Test {
  Engine eng;
};

TEST_F(TransformTest, WorldPoseThroughParents) {
  auto& p = eng.createObject("p");
  auto& c = eng.createObject("c", &p.transform());
  p.transform().setPosition({10, 0, 0});
  p.transform().setEulerAngles({0, 90, 0});
  p.transform().setLocalScale({2, 2, 2});
  c.transform().setLocalPosition({0, 0, 1});
  EXPECT_TRUE(approx(c.transform().position(), {12, 0, 0}));
  EXPECT_TRUE(approx(c.transform().forward(), {1, 0, 0}));
  c.transform().setPosition({10, 4, 0});
  EXPECT_TRUE(approx(c.transform().localPosition(), {0, 2, 0}));
  EXPECT_TRUE(approx(c.transform().inverseTransformPoint({10, 4, 0}), {0, 0, 0}));
}

TEST_F(TransformTest, ReparentKeepsWorldPoseAndActivation) {
  auto& a = eng.createObject("a");
  auto& b = eng.createObject("b");
  a.transform().setPosition({1, 2, 3});
  b.transform().setPosition({5, 5, 5});
  b.transform().setEulerAngles({0, 45, 0});
  b.setActive(false);
  a.transform().setParent(&b.transform());
  EXPECT_TRUE(approx(a.transform().position(), {1, 2, 3}));
  EXPECT_FALSE(a.activeInHierarchy());
  a.transform().setParent(nullptr);
  EXPECT_TRUE(a.activeInHierarchy());
  EXPECT_EQ(eng.find("a"), &a);
  // No cycles.
  b.transform().setParent(&a.transform());
  a.transform().setParent(&b.transform());
  EXPECT_EQ(a.transform().parent(), nullptr);
}

TEST_F(TransformTest, LookAtTurnsForwardToTheTarget) {
  auto& g = eng.createObject("g");
  g.transform().setPosition({0, 0, 0});
  g.transform().lookAt(Vec3{-3, 0, 0});
  EXPECT_TRUE(approx(g.transform().forward(), {-1, 0, 0}));
  EXPECT_TRUE(approx(g.transform().up(), {0, 1, 0}));
}

}  // namespace

namespace {

// Every way of changing a pose moves the local version; a parent's change moves the world
// version of the whole subtree, every time, also after the subtree was read in between.
TEST_F(TransformTest, ChangeCountersFollowEveryChange) {
  GameObject& root = eng.createObject("root");
  GameObject& mid = eng.createObject("mid", &root.transform());
  GameObject& leaf = eng.createObject("leaf", &mid.transform());
  GameObject& other = eng.createObject("other");
  Transform& t = leaf.transform();
  struct Case {
    const char* name;
    std::function<void()> change;
    Transform* changed;
  };
  const Case cases[] = {
      {"setLocalPosition", [&] { t.setLocalPosition({1, 2, 3}); }, &t},
      {"setLocalRotation", [&] { t.setLocalRotation(Quat::euler({0, 10, 0})); }, &t},
      {"setLocalScale", [&] { t.setLocalScale({2, 2, 2}); }, &t},
      {"setLocalEulerAngles", [&] { t.setLocalEulerAngles({0, 20, 0}); }, &t},
      {"setPosition", [&] { t.setPosition({4, 5, 6}); }, &t},
      {"setRotation", [&] { t.setRotation(Quat::euler({5, 0, 0})); }, &t},
      {"translate", [&] { t.translate({1, 0, 0}); }, &t},
      {"rotate", [&] { t.rotate({0, 5, 0}); }, &t},
      {"lookAt", [&] { t.lookAt(Vec3{10, 0, 10}); }, &t},
      {"parent moved", [&] { mid.transform().setLocalPosition({0, 1, 0}); }, &mid.transform()},
      {"root moved", [&] { root.transform().setPosition({0, 0, 7}); }, &root.transform()},
      {"grandparent moved again", [&] { root.transform().translate({1, 0, 0}); },
       &root.transform()},
      {"re-parented", [&] { t.setParent(&other.transform()); }, &t},
      {"new parent moved", [&] { other.transform().setLocalScale({3, 1, 1}); },
       &other.transform()},
      {"back under mid", [&] { t.setParent(&mid.transform(), false); }, &t},
  };
  for (const Case& c : cases) {
    const uint32_t local = c.changed->version();
    const uint32_t world = t.worldVersion();
    const uint32_t sibling = root.transform().worldVersion();
    c.change();
    EXPECT_NE(c.changed->version(), local) << c.name;
    EXPECT_NE(t.worldVersion(), world) << c.name;
    if (c.changed != &root.transform()) {
      EXPECT_EQ(root.transform().worldVersion(), sibling) << c.name << ": root is not below it";
    }
    // Nothing changed since the read: the same values again.
    EXPECT_EQ(t.worldVersion(), t.worldVersion()) << c.name;
  }
  const uint32_t v = t.version(), w = t.worldVersion();
  (void)t.position();
  t.setSiblingIndex(0);
  EXPECT_EQ(t.version(), v);
  EXPECT_EQ(t.worldVersion(), w);
}

// A change below must not move the versions of nodes above it, and an unread parent's change
// still reaches a child that was read.
TEST_F(TransformTest, WorldVersionReachesReadDescendantsThroughUnreadParents) {
  GameObject& a = eng.createObject("a");
  GameObject& b = eng.createObject("b", &a.transform());
  GameObject& c = eng.createObject("c", &b.transform());
  const uint32_t cv = c.transform().worldVersion();  // a and b never read directly
  a.transform().setLocalPosition({1, 0, 0});
  const uint32_t cv2 = c.transform().worldVersion();
  EXPECT_NE(cv2, cv);
  b.transform().setLocalPosition({0, 1, 0});
  EXPECT_NE(c.transform().worldVersion(), cv2);
  const uint32_t av = a.transform().worldVersion();
  c.transform().setLocalPosition({0, 0, 1});
  EXPECT_EQ(a.transform().worldVersion(), av);
}

// The world pose, points in and out of it and the setters' local results are the scalar formulas
// of Math.h to the bit, for a chain of three, also after a parent moved between two looks: zero
// components of either sign, tiny and large values, a non-uniform scale above.
TEST_F(TransformTest, PoseArithmeticIsTheScalarFormulaToTheBit) {
  std::mt19937 rng(12345);
  const float specials[] = {0.f, -0.f, 1.f, -1.f, 0.5f, 1e-30f, -3e-8f, 3.7e5f, -123.456f, 2.f};
  auto value = [&] {
    if (rng() % 3 == 0) return specials[rng() % std::size(specials)];
    return std::uniform_real_distribution<float>(-50, 50)(rng);
  };
  auto vec = [&] { return Vec3{value(), value(), value()}; };
  auto rot = [&] {
    switch (rng() % 4) {
      case 0: return Quat{};
      case 1: return Quat::euler(0, value(), 0);  // a heading: x and z exactly zero
      case 2: return Quat{-0.f, 0.f, -0.f, 1.f};
      default: return Quat::euler(value(), value(), value());
    }
  };
  auto same = [](auto a, auto b) { return sameBits(a, b); };
  GameObject& a = eng.createObject("a");
  GameObject& b = eng.createObject("b", &a.transform());
  GameObject& c = eng.createObject("c", &b.transform());
  Transform &ta = a.transform(), &tb = b.transform(), &tc = c.transform();
  for (int round = 0; round < 400; ++round) {
    const bool sheared = round % 10 == 9;
    ta.setLocalPosition(vec());
    ta.setLocalRotation(rot());
    const float s = round % 5 == 0 ? 1.f : 0.5f + static_cast<float>(rng() % 8);
    ta.setLocalScale(sheared ? Vec3{s, 1, 2} : Vec3{s, s, s});
    tb.setLocalPosition(vec());
    tb.setLocalRotation(rot());
    tc.setLocalPosition(vec());
    tc.setLocalRotation(rot());
    for (int look = 0; look < 2; ++look) {
      if (look == 1) {  // moved after the chain was read
        ta.setLocalPosition(vec());
        ta.setLocalRotation(rot());
      }
      const Vec3 pa = ta.localPosition(), pb = tb.localPosition(), pc = tc.localPosition();
      const Quat ra = ta.localRotation(), rb = tb.localRotation(), rc = tc.localRotation();
      const float k = ta.localScale().x;
      const Quat wb = ra * rb, wc = wb * rc;
      EXPECT_TRUE(same(tb.rotation(), wb)) << round;
      EXPECT_TRUE(same(tc.rotation(), wc)) << round;
      const Vec3 p = vec();
      if (sheared) {
        const Vec3 chain = pa + ra * scale(ta.localScale(), pb + rb * pc);
        EXPECT_TRUE(same(tc.position(), chain)) << round;
        continue;
      }
      const Vec3 wpb = pa + ra * (pb * k);
      const Vec3 wpc = wpb + wb * (pc * k);
      EXPECT_TRUE(same(tb.position(), wpb)) << round;
      EXPECT_TRUE(same(tc.position(), wpc)) << round;
      EXPECT_TRUE(same(tc.transformPoint(p), wpc + wc * (p * k))) << round;
      EXPECT_TRUE(same(tc.inverseTransformPoint(p), wc.inverse() * (p - wpc) / k)) << round;
    }
    if (sheared) continue;
    const Vec3 p = vec();
    const Quat r = rot();
    const Vec3 wpb = tb.position();
    const Quat wb = tb.rotation();
    const float k = ta.localScale().x;
    tc.setPosition(p);
    EXPECT_TRUE(same(tc.localPosition(), wb.inverse() * (p - wpb) / k)) << round;
    tc.setRotation(r);
    EXPECT_TRUE(same(tc.localRotation(), (wb.inverse() * r).normalized())) << round;
  }
}

// However a scale came to differ by axis (set, kept through a re-parenting, copied), a child
// below it is placed through the whole chain, as a sheared scale needs.
TEST_F(TransformTest, AScaleThatDiffersByAxisIsSeenHoweverItWasSet) {
  auto chain = [](const Transform& t, Vec3 p) {
    for (const Transform* u = &t; u; u = u->parent())
      p = u->localPosition() + u->localRotation() * scale(u->localScale(), p);
    return p;
  };
  GameObject& oldParent = eng.createObject("oldParent");
  oldParent.transform().setLocalScale({1, 2, 1});
  GameObject& newParent = eng.createObject("newParent");
  newParent.transform().setLocalScale({2, 2, 2});
  newParent.transform().setLocalRotation(Quat::euler(0, 30, 0));
  struct Case {
    const char* name;
    std::function<Transform&(Transform& x)> make;  // leaves x's scale differing by axis
  };
  const Case cases[] = {
      {"set", [](Transform& x) -> Transform& {
         x.setLocalScale({1, 3, 1});
         return x;
       }},
      {"kept through a re-parenting", [&](Transform& x) -> Transform& {
         x.setParent(&oldParent.transform(), false);
         (void)x.position();
         x.setParent(&newParent.transform());
         return x;
       }},
      {"copied", [&](Transform& x) -> Transform& {
         x.setLocalScale({1, 3, 1});
         return eng.instantiate(x.gameObject(), Vec3{1, 0, 0}, Quat{}).transform();
       }},
  };
  for (const Case& c : cases) {
    GameObject& x = eng.createObject(std::string("x ") + c.name);
    x.transform().setLocalRotation(Quat::euler(0, 45, 0));
    GameObject& child = eng.createObject("child", &x.transform());
    child.transform().setLocalPosition({1, 1, 1});
    child.transform().setLocalRotation(Quat::euler(0, 45, 0));
    (void)child.transform().position();  // read while the scale was uniform
    Transform& t = c.make(x.transform());
    ASSERT_NE(t.localScale().x, t.localScale().y) << c.name;
    Transform& kid = *t.child(0);
    EXPECT_TRUE(sameBits(kid.position(), chain(kid, {}))) << c.name;
    EXPECT_TRUE(sameBits(kid.transformPoint({0, 1, 0}), chain(kid, {0, 1, 0}))) << c.name;
  }
}

}  // namespace
