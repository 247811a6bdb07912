/*
 * Checks how sequences (Co) and calls by name are run by the engine's frames. A Sequencer writes
 * what it does into its log or counts steps in ticks; a test starts its sequences, moves time with
 * run() or eng.frame(), and compares the list or the count. A started sequence runs at once to its
 * first wait, so there are effects to see before a frame has passed. The later tests stop
 * sequences whose destructors start new ones, and put several due calls into one long frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace engine;

namespace {

class Sequencer : public Behaviour {
 public:
  std::vector<std::string> log;
  int ticks = 0;
  bool invoked = false;

  Co waitTwoSeconds() {
    log.push_back("begin");
    co_await WaitSeconds{2.f};
    log.push_back("after2s");
  }
  // The first step is taken inside startCoroutine, so ticks is already 1 before the next frame.
  Co everyFrame(int n) {
    for (int i = 0; i < n; ++i) {
      ++ticks;
      co_await NextFrame{};
    }
  }
  Co inner() {
    log.push_back("inner");
    co_await WaitSeconds{0.5f};
    log.push_back("inner-done");
  }
  Co outer() {
    log.push_back("outer");
    co_await inner();
    log.push_back("outer-done");
  }
  Co endOfFrame() {
    co_await EndOfFrame{};
    log.push_back("eof@" + std::to_string(engine().time().frameCount));
  }
  // With the frame number in the text, one list shows both the order of the resumes and the frame
  // of each.
  void note(const std::string& what) {
    log.push_back(what + "@" + std::to_string(engine().time().frameCount));
  }
  Co endsOfFrames(std::string name, int n) {
    for (int i = 0; i < n; ++i) {
      co_await EndOfFrame{};
      note(name);
    }
  }
  Co nextThenEnd(std::string name) {
    co_await NextFrame{};
    note(name + " next");
    co_await EndOfFrame{};
    note(name);
  }
  Co startsOneAtTheEnd(std::string name) {
    co_await EndOfFrame{};
    note(name);
    // Started from inside an end-of-frame resume, while the engine is still going through those
    // waits.
    startCoroutine(endsOfFrames(name + "'s", 1));
  }
  void Ping() { invoked = true; }
  // invoke() names its method by a string, and this table is how the string finds the method. A
  // method left out of it cannot be called that way.
  bool callMethod(std::string_view name) override {
    return dispatch(this, name, {{"Ping", &Sequencer::Ping}});
  }
};

// Counts the delayed calls of "Tick".
struct TickCounter : Behaviour {
  int n = 0;
  void Tick() { ++n; }
  bool callMethod(std::string_view name) override {
    return dispatch(this, name, {{"Tick", &TickCounter::Tick}});
  }
};

struct CoroutineTest : ::testing::Test {
  Engine eng;
  // Must stay below eng, since members are initialised in the order they are declared and this one
  // uses the engine.
  Sequencer& seq = eng.createObject("s").addComponent<Sequencer>();
  // Rounds to the nearest whole frame: 1.01 s gives 61 frames. Sums of 1/60 are not exact, so the
  // tests stop a little before or after a due time, not on it.
  void run(float seconds) {
    int frames = static_cast<int>(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) eng.frame(1.f / 60);
  }
};

TEST_F(CoroutineTest, RunsAtOnceToFirstWaitThenWaitsScaledSeconds) {
  seq.startCoroutine(seq.waitTwoSeconds());
  EXPECT_EQ(seq.log, (std::vector<std::string>{"begin"}));
  run(1.9f);
  EXPECT_EQ(seq.log.size(), 1u);
  run(0.2f);
  EXPECT_EQ(seq.log, (std::vector<std::string>{"begin", "after2s"}));
}

TEST_F(CoroutineTest, TimeScaleZeroFreezesScaledWaitsButNotFrameSteps) {
  eng.setTimeScale(0);
  seq.startCoroutine(seq.waitTwoSeconds());
  seq.startCoroutine(seq.everyFrame(10));
  // 300 frames pass while scaled time stands still. The counting sequence needs just ten steps,
  // the first of them taken at its start, and then ends.
  run(5);
  EXPECT_EQ(seq.log.size(), 1u);  // still waiting
  EXPECT_EQ(seq.ticks, 10);       // one step per rendered frame regardless
  eng.setTimeScale(1);
  run(2.1f);
  EXPECT_EQ(seq.log.back(), "after2s");
}

TEST_F(CoroutineTest, NestedSequenceRunsInsideTheSameRoutine) {
  seq.startCoroutine(seq.outer());
  EXPECT_EQ(seq.log, (std::vector<std::string>{"outer", "inner"}));
  run(0.6f);
  EXPECT_EQ(seq.log, (std::vector<std::string>{"outer", "inner", "inner-done", "outer-done"}));
}

TEST_F(CoroutineTest, EndOfFrameResumesInTheSameFrame) {
  eng.frame(1.f / 60);
  long long f = eng.time().frameCount;
  seq.startCoroutine(seq.endOfFrame());
  eng.frame(1.f / 60);
  ASSERT_EQ(seq.log.size(), 1u);
  EXPECT_EQ(seq.log[0], "eof@" + std::to_string(f + 1));
}

// However a sequence came to wait for the frame's end it is resumed there, after frames when
// nothing waited: started outside a frame, waiting again from its own end-of-frame resume or
// from a next-frame one, started by another's end-of-frame resume (the next frame's end, as it
// began in this one's); a stopped one's wait holds back no other.
TEST_F(CoroutineTest, EveryEndOfFrameWaitIsResumedAtItsFramesEnd) {
  run(0.1f);
  const long long f = eng.time().frameCount;
  auto at = [&](const char* what, long long frame) {
    return std::string(what) + "@" + std::to_string(f + frame);
  };
  const CoroutineId stopped = seq.startCoroutine(seq.endsOfFrames("stopped", 1));
  seq.startCoroutine(seq.endsOfFrames("again", 3));
  seq.startCoroutine(seq.nextThenEnd("next"));
  seq.startCoroutine(seq.startsOneAtTheEnd("starter"));
  seq.stopCoroutine(stopped);
  run(0.1f);
  seq.startCoroutine(seq.endsOfFrames("late", 1));
  eng.frame(1.f / 60);
  // The next-frame resume comes before the frame's end. At the end of frame 1, "next" comes ahead
  // of "starter" although it began that wait later: the order is the one they were started in.
  // run(0.1f) covers frames 1 to 6, so "late" falls in frame 7.
  EXPECT_EQ(seq.log, (std::vector<std::string>{at("next next", 1), at("again", 1), at("next", 1),
                                               at("starter", 1), at("again", 2),
                                               at("starter's", 2), at("again", 3), at("late", 7)}));
}

TEST_F(CoroutineTest, DeactivationEndsSequencesForGoodButNamedCallsSurvive) {
  seq.startCoroutine(seq.waitTwoSeconds());
  seq.invoke("Ping", 1.f);
  seq.gameObject().setActive(false);
  run(1.5f);
  EXPECT_TRUE(seq.invoked);  // delayed calls keep running while inactive
  seq.gameObject().setActive(true);
  // Longer than the whole two-second wait, so a sequence that had merely been paused would have
  // logged by now.
  run(3);
  EXPECT_EQ(seq.log, (std::vector<std::string>{"begin"}));  // never resumed
}

TEST_F(CoroutineTest, StartingOnAnInactiveObjectIsRefusedWithAWarning) {
  seq.gameObject().setActive(false);
  LogCapture logs;
  EXPECT_FALSE(seq.startCoroutine(seq.waitTwoSeconds()));
  EXPECT_TRUE(logs.contains(LogLevel::Warning, "inactive"));
  // Not even "begin" is there: making the Co runs none of its body, and the refused start leaves
  // it that way.
  EXPECT_TRUE(seq.log.empty());
}

TEST_F(CoroutineTest, DestroyEndsSequencesAndNamedCalls) {
  seq.startCoroutine(seq.everyFrame(1000));
  seq.invoke("Ping", 0.5f);
  eng.destroy(seq.gameObject());
  // 60 frames go well past the call due at 0.5 s. seq refers to a destroyed object after this, so
  // the test cannot look at its fields and can fail here just by crashing.
  run(1);  // must not touch the freed behaviour
  SUCCEED();
}

TEST_F(CoroutineTest, StopCoroutineEndsOnlyThatOne) {
  CoroutineId a = seq.startCoroutine(seq.everyFrame(100));
  seq.startCoroutine(seq.waitTwoSeconds());
  seq.stopCoroutine(a);
  int ticksAtStop = seq.ticks;
  run(2.1f);
  EXPECT_EQ(seq.ticks, ticksAtStop);
  EXPECT_EQ(seq.log.back(), "after2s");
}

TEST_F(CoroutineTest, InvokeRepeatingAndCancel) {
  auto& c = eng.createObject("c").addComponent<TickCounter>();
  c.invokeRepeating("Tick", 0.5f, 0.25f);
  EXPECT_TRUE(c.isInvoking("Tick"));
  // 61 frames go one past the call due at 1.0, so that rounding cannot lose it; the next would be
  // due at 1.25.
  run(1.01f);  // fires at 0.5, 0.75, 1.0
  EXPECT_EQ(c.n, 3);
  c.cancelInvoke("Tick");
  EXPECT_FALSE(c.isInvoking("Tick"));
  run(1);
  EXPECT_EQ(c.n, 3);
}

// Ending a sequence destroys its frame, and a destructor in it may start more sequences: the
// scheduler's lists grow while it is stopping them.
struct StartsOnExit {
  Ref<Sequencer> target;
  int count;
  // Runs while the scheduler is in the middle of ending the sequence that holds it. The target is
  // tested again on each turn, as it may itself be gone.
  ~StartsOnExit() {
    for (int i = 0; i < count && target; ++i) target->startCoroutine(target->everyFrame(1000));
  }
};

// The loop has no end, so the guard is destroyed when the sequence is stopped from outside. It
// exists from the first run on, which startCoroutine makes at once.
Co holdsGuard(Sequencer& target, int count) {
  StartsOnExit guard{Ref<Sequencer>(target), count};
  for (;;) co_await NextFrame{};
}

// The values index the names in stopByName, so both lists must keep the same order.
enum class StopBy { StopAll, StopOne, Hide, Destroy };
std::string stopByName(StopBy s) {
  static const char* names[] = {"StopAll", "StopOne", "Hide", "Destroy"};
  return names[static_cast<int>(s)];
}

class StopWhileStartingTest : public ::testing::TestWithParam<StopBy> {};

TEST_P(StopWhileStartingTest, SequencesStartedByAnEndingFrameRunOn) {
  Engine eng;
  auto& doomed = eng.createObject("doomed").addComponent<Sequencer>();
  auto& other = eng.createObject("other").addComponent<Sequencer>();
  auto& bystander = eng.createObject("bystander").addComponent<Sequencer>();
  bystander.startCoroutine(bystander.everyFrame(1000));
  CoroutineId first;
  // Ending all eight starts 8 * 16 = 128 sequences on the other object; ending one starts 16.
  for (int i = 0; i < 8; ++i) {
    CoroutineId id = doomed.startCoroutine(holdsGuard(other, 16));
    if (i == 0) first = id;
  }
  eng.frame(1.f / 60);
  switch (GetParam()) {
    case StopBy::StopAll: doomed.stopAllCoroutines(); break;
    case StopBy::StopOne: doomed.stopCoroutine(first); break;
    case StopBy::Hide: doomed.gameObject().setActive(false); break;
    case StopBy::Destroy:
      eng.destroy(doomed.gameObject());
      // The new sequences are started after this frame's steps, so they have still taken one step
      // each and the count below is the same as for the other ways.
      eng.frame(1.f / 60);  // torn down at the end of this frame
      break;
  }
  const int ended = GetParam() == StopBy::StopOne ? 1 : 8;
  const int before = other.ticks;
  EXPECT_EQ(before, ended * 16);  // each new sequence runs at once to its first wait
  // Read after the switch, because the Destroy way has already run one frame more than the others.
  const int bystanderBefore = bystander.ticks;
  eng.frame(1.f / 60);
  eng.frame(1.f / 60);
  // One step a frame for each new sequence: with 128 of them the count goes from 128 to 384.
  EXPECT_EQ(other.ticks, before + 2 * ended * 16);
  EXPECT_EQ(bystander.ticks, bystanderBefore + 2);  // other owners' sequences are untouched
}

INSTANTIATE_TEST_SUITE_P(Ways, StopWhileStartingTest,
                         ::testing::Values(StopBy::StopAll, StopBy::StopOne, StopBy::Hide,
                                           StopBy::Destroy),
                         [](const auto& info) { return stopByName(info.param); });

TEST_F(CoroutineTest, RepeatingCallCatchesUpInALongFrame) {
  auto& c = eng.createObject("c").addComponent<TickCounter>();
  c.invokeRepeating("Tick", 0.1f, 0.1f);
  eng.frame(0.55f);  // due at 0.1, 0.2, 0.3, 0.4 and 0.5
  EXPECT_EQ(c.n, 5);
  // Time is now 0.65 and the sixth call was due at 0.6: due times follow from the schedule, not
  // from the end of the long frame.
  eng.frame(0.1f);
  EXPECT_EQ(c.n, 6);
}

TEST_F(CoroutineTest, RepeatingCallCancelledByItselfStopsInALongFrame) {
  struct Counter : Behaviour {
    int n = 0;
    void Tick() {
      if (++n == 2) cancelInvoke("Tick");
    }
    bool callMethod(std::string_view name) override {
      return dispatch(this, name, {{"Tick", &Counter::Tick}});
    }
  };
  auto& c = eng.createObject("c").addComponent<Counter>();
  c.invokeRepeating("Tick", 0.1f, 0.1f);
  // About ten calls fall due within this one frame. The cancel made in the second, due at 0.2,
  // must also drop those the frame has yet to catch up on.
  eng.frame(1.f);
  EXPECT_EQ(c.n, 2);
}

TEST_F(CoroutineTest, InvokingAnUnknownMethodIsAnError) {
  LogCapture logs;
  seq.invoke("Nope", 0);
  eng.frame(1.f / 60);
  // The message names both the object, "s" from the fixture, and the method that was not found.
  EXPECT_TRUE(logs.contains(LogLevel::Error, "s.Nope"));
}

}  // namespace
