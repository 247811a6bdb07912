/*
 * Checks tween timing and lifetime by stepping a real engine through fixed frames and reading
 * transforms afterwards. A test starts tweens through the Tweens service, calls frames(), then
 * compares positions, scales, callback counts and handle state. The easing curves are checked on
 * their own by calling ease() without an engine. Looping and the death of a target run as tables
 * of cases on the shared fixture, whose engine is built anew for each test. A tween made between
 * frames advances in the very next frame, and the expected numbers depend on that.
 */
#include "platform/anim/Tweens.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

using namespace engine;

namespace {

// An eighth of a second is exact in binary, so frame times add up without rounding and a 0.25 s
// tween ends on its second frame, not a frame late.
constexpr float kStep = 0.125f;

class TweensTest : public ::testing::Test {
 protected:
  Transform& object(std::string name = "button") { return eng.createObject(name).transform(); }
  void frames(int n, float dt = kStep) {
    for (int i = 0; i < n; ++i) eng.frame(dt);
  }
  Tweens& tw() { return eng.service<Tweens>(); }
  Engine eng;
};

// Expected values follow from the curve formulas: at a quarter, OutQuad gives 1 - 0.75 * 0.75 =
// 0.4375, InOutQuad 2 * 0.25 * 0.25 = 0.125 and InOutSine (1 - cos(pi / 4)) / 2 = 0.1464466. The
// quarter point is needed because Linear, InOutQuad and InOutSine all give 0.5 at half time.
struct EaseCase {
  Ease ease;
  const char* name;
  float atQuarter;
  float atHalf;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EaseCase; without it a failing case is printed as raw bytes.
void PrintTo(const EaseCase& c, std::ostream* os) {
  *os << c.name;
}

class TweenEaseTest : public ::testing::TestWithParam<EaseCase> {};

TEST_P(TweenEaseTest, CurvesRunFromZeroToOne) {
  const EaseCase& c = GetParam();
  EXPECT_FLOAT_EQ(ease(c.ease, 0), 0);
  EXPECT_FLOAT_EQ(ease(c.ease, 1), 1);
  EXPECT_NEAR(ease(c.ease, 0.25f), c.atQuarter, 1e-6);
  EXPECT_NEAR(ease(c.ease, 0.5f), c.atHalf, 1e-6);
  EXPECT_FLOAT_EQ(ease(c.ease, -1), 0);  // outside the range: clamped
  EXPECT_FLOAT_EQ(ease(c.ease, 2), 1);
}

// The lambda turns the case name into the test's suffix, so names must be unique and made of
// characters that GoogleTest allows in a test name.
INSTANTIATE_TEST_SUITE_P(Tween, TweenEaseTest,
                         ::testing::Values(EaseCase{Ease::Linear, "Linear", 0.25f, 0.5f},
                                           EaseCase{Ease::InQuad, "InQuad", 0.0625f, 0.25f},
                                           EaseCase{Ease::OutQuad, "OutQuad", 0.4375f, 0.75f},
                                           EaseCase{Ease::InOutQuad, "InOutQuad", 0.125f, 0.5f},
                                           EaseCase{Ease::InOutSine, "InOutSine", 0.1464466f,
                                                    0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweensTest, EndlessYoyoScaleGoesBackAndForth) {
  Transform& t = object();
  int completions = 0;
  // A cycle lasts two frames, so the scale reads 1.05, 1.1 on the way up and 1.05, 1 on the way
  // down.
  tw().scaleTo(t, 1.1f, 0.25f).setEase(Ease::Linear).setLoops(-1, LoopType::Yoyo).onComplete([&] {
    ++completions;
  });
  std::vector<float> seen;
  for (int i = 0; i < 8; ++i) {
    frames(1);
    seen.push_back(t.localScale().x);
  }
  const std::vector<float> expect{1.05f, 1.1f, 1.05f, 1.f, 1.05f, 1.1f, 1.05f, 1.f};
  ASSERT_EQ(seen.size(), expect.size());
  for (size_t i = 0; i < expect.size(); ++i) EXPECT_NEAR(seen[i], expect[i], 1e-5) << i;
  EXPECT_TRUE(approx(t.localScale(), Vec3{1, 1, 1}, 1e-5f));  // uniform
  // 8 + 81 = 89 frames have run, and 11.125 / 0.25 = 44.5 cycles; even cycles, counted from 0, go
  // upwards.
  frames(81);                                                 // 11.125 s in: cycle 44, half way up
  EXPECT_NEAR(t.localScale().y, 1.05f, 1e-4);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(tw().isTweening(t));
}

struct LoopCase {
  const char* name;
  int loops;
  LoopType type;
  // The length also sets how many frames the test runs, so it must be four entries per loop for
  // the tween to finish on the last one.
  std::vector<float> xAfterEachFrame;  // frames of 0.125 s, 0.5 s per cycle, 0 -> 4
};
void PrintTo(const LoopCase& c, std::ostream* os) {
  *os << c.name;
}

// TweensTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class TweenLoopTest : public TweensTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoopTest, FiniteLoopsEndOnTheirLastCycleAndCompleteOnce) {
  const LoopCase& c = GetParam();
  Transform& t = object();
  int completions = 0;
  TweenHandle h = tw().moveTo(t, {4, 0, 0}, 0.5f)
                      .setEase(Ease::Linear)
                      .setLoops(c.loops, c.type)
                      .onComplete([&] { ++completions; });
  std::vector<float> xs;
  for (size_t i = 0; i < c.xAfterEachFrame.size(); ++i) {
    frames(1);
    xs.push_back(t.position().x);
  }
  // Exact comparison works because each frame moves x by a quarter of 4, which floats hold without
  // error.
  EXPECT_EQ(xs, c.xAfterEachFrame);
  // One more cycle's worth of frames would show a second completion or a target that drifts off
  // its end value.
  frames(4);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(h.isActive());
  EXPECT_FLOAT_EQ(t.position().x, c.xAfterEachFrame.back());
}

// A frame that lands on a cycle boundary belongs to the next cycle, so RestartTwice reads 0, not
// 4, on its fourth frame. The final boundary has no next cycle and keeps the end value: 4 after an
// odd number of yoyo cycles, 0 after two.
INSTANTIATE_TEST_SUITE_P(
    Tween, TweenLoopTest,
    ::testing::Values(LoopCase{"Once", 1, LoopType::Restart, {1, 2, 3, 4}},
                      LoopCase{"RestartTwice", 2, LoopType::Restart, {1, 2, 3, 0, 1, 2, 3, 4}},
                      LoopCase{"YoyoThereAndBack", 2, LoopType::Yoyo, {1, 2, 3, 4, 3, 2, 1, 0}},
                      LoopCase{
                          "YoyoThree", 3, LoopType::Yoyo, {1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweensTest, DefaultEaseIsOutQuadAndTheEndIsExact) {
  Transform& t = object("shot");
  t.setPosition({0, 1, 0});
  int completions = 0;
  Vec3 atCallback;
  tw().moveTo(t, {0, 1, 8}, 1).onComplete([&] {
    ++completions;
    atCallback = t.position();
  });
  frames(4);
  EXPECT_NEAR(t.position().z, 6, 1e-5);  // out-quad: 3/4 of the way at half time
  frames(3);
  EXPECT_EQ(completions, 0);
  frames(1);
  EXPECT_EQ(completions, 1);
  // Compared without tolerance: the target must be set to the exact end before the callback runs.
  EXPECT_EQ(atCallback, (Vec3{0, 1, 8}));
  EXPECT_EQ(tw().activeCount(), 0);
}

TEST_F(TweensTest, PositionTweenIsInWorldSpaceAndLocalTweenIsNot) {
  Transform& parent = object("parent");
  parent.setPosition({10, 0, 0});
  Transform& a = eng.createObject("a", &parent).transform();
  Transform& b = eng.createObject("b", &parent).transform();
  // With the parent at x = 10, world 12 and local 2 are the same place, so both children must meet
  // there.
  tw().moveTo(a, {12, 0, 0}, 0.25f);
  tw().localMoveTo(b, {2, 0, 0}, 0.25f);
  frames(2);
  EXPECT_TRUE(approx(a.position(), {12, 0, 0}));
  EXPECT_TRUE(approx(b.position(), {12, 0, 0}));
  EXPECT_TRUE(approx(a.localPosition(), {2, 0, 0}));
}

TEST_F(TweensTest, ATweenMadeDuringAFrameReachesItsEndThatLongAfter) {
  struct Starter : Behaviour {
    Transform* target = nullptr;
    int* completedAtFrame = nullptr;
    bool done = false;
    void update() override {
      if (done) return;
      done = true;
      // Copying the pointers into locals lets the lambda capture them by value; naming the member
      // inside it would capture the Starter itself.
      int* out = completedAtFrame;
      Engine* e = &engine();
      e->service<Tweens>().moveTo(*target, {0, 0, 4}, 0.5f).setEase(Ease::Linear).onComplete([=] {
        *out = static_cast<int>(e->time().frameCount);
      });
    }
  };
  Transform& t = object("shot");
  // -1 cannot be a frame count, so a callback that did not run is told apart from one that did.
  int completedAt = -1;
  auto& s = t.gameObject().addComponent<Starter>();
  s.target = &t;
  s.completedAtFrame = &completedAt;
  frames(1);  // made in this frame's update: not moved yet
  EXPECT_FLOAT_EQ(t.position().z, 0);
  frames(1);
  EXPECT_FLOAT_EQ(t.position().z, 1);
  frames(3);
  EXPECT_EQ(completedAt, 5);  // made at frame 1, plus 0.5 s of 0.125 s frames
}

// One frame covers a quarter of the way from 1 to 2, giving 1.25. The ten frames at scale zero add
// nothing, so three more finish it.
TEST_F(TweensTest, TimeScaleZeroHoldsTweens) {
  Transform& t = object();
  tw().scaleTo(t, 2, 0.5f).setEase(Ease::Linear);
  frames(1);
  eng.setTimeScale(0);
  frames(10);
  EXPECT_FLOAT_EQ(t.localScale().x, 1.25f);
  eng.setTimeScale(1);
  frames(3);
  EXPECT_FLOAT_EQ(t.localScale().x, 2);
}

struct DeathCase {
  const char* name;
  // Three frames use 0.375 s of a 0.5 s tween, so the next frame would have completed it.
  int framesBefore;
  bool destroyParent;
};
void PrintTo(const DeathCase& c, std::ostream* os) {
  *os << c.name;
}

class TweenDeathTest : public TweensTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(TweenDeathTest, DiesWithItsTargetWithoutItsCallback) {
  const DeathCase& c = GetParam();
  Transform& parent = object("parent");
  Transform& t = eng.createObject("shot", &parent).transform();
  int completions = 0;
  // Endless, so this one can end only through the death of its target and not by running out.
  TweenHandle h = tw().moveTo(t, {0, 0, 5}, 0.5f).setLoops(-1, LoopType::Yoyo);
  tw().scaleTo(t, 3, 0.5f).onComplete([&] { ++completions; });
  frames(c.framesBefore);
  eng.destroy(c.destroyParent ? parent.gameObject() : t.gameObject());
  frames(8);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tw().activeCount(), 0);
  EXPECT_FALSE(h.isActive());
  h.setEase(Ease::Linear).kill();  // a dead handle does nothing
}

INSTANTIATE_TEST_SUITE_P(Tween, TweenDeathTest,
                         ::testing::Values(DeathCase{"BeforeItMoves", 0, false},
                                           DeathCase{"OnTheLastFrame", 3, false},
                                           DeathCase{"WithItsParentOnTheLastFrame", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweensTest, KillStopsEveryTweenOfOneTargetOnly) {
  Transform& a = object("a");
  Transform& b = object("b");
  std::vector<std::string> done;
  tw().moveTo(a, {1, 0, 0}, 0.25f).onComplete([&] { done.push_back("a move"); });
  tw().scaleTo(a, 2, 0.25f).onComplete([&] { done.push_back("a scale"); });
  TweenHandle bMove = tw().moveTo(b, {1, 0, 0}, 0.25f).onComplete([&] { done.push_back("b"); });
  TweenHandle bScale = tw().scaleTo(b, 2, 0.25f).onComplete([&] { done.push_back("b scale"); });
  frames(1);
  // A copy taken part of the way along, to prove later that the killed tween left the target where
  // it was.
  const Vec3 aAt = a.position();
  EXPECT_EQ(tw().kill(a), 2);
  EXPECT_FALSE(tw().isTweening(a));
  bScale.kill();
  frames(4);
  EXPECT_EQ(done, std::vector<std::string>{"b"});
  EXPECT_EQ(a.position(), aAt);
  EXPECT_FALSE(bMove.isActive());
  EXPECT_EQ(tw().kill(a), 0);
}

TEST_F(TweensTest, CallbacksMayKillAndChainTweens) {
  Transform& t = object("shot");
  Transform& other = object("other");
  std::vector<std::string> done;
  // Both end on the same frame; the first callback kills the second before it completes.
  TweenHandle second;
  tw().moveTo(t, {1, 0, 0}, 0.25f).onComplete([&] {
    done.push_back("first");
    second.kill();
    // A chained leg starts on the next frame from where this one ended.
    tw().moveTo(t, {1, 0, 2}, 0.25f).setEase(Ease::Linear).onComplete([&] {
      done.push_back("chained");
    });
  });
  // The first callback holds `second` by reference and runs inside frames(), so it sees the handle
  // assigned here.
  second = tw().moveTo(other, {1, 0, 0}, 0.25f).onComplete([&] { done.push_back("second"); });
  frames(2);
  EXPECT_EQ(done, std::vector<std::string>{"first"});
  EXPECT_TRUE(approx(t.position(), {1, 0, 0}));
  frames(1);
  EXPECT_TRUE(approx(t.position(), {1, 0, 1}));
  frames(1);
  EXPECT_EQ(done, (std::vector<std::string>{"first", "chained"}));
  EXPECT_EQ(tw().activeCount(), 0);
}

}  // namespace
