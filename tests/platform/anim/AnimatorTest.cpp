/*
 * Plays small hand-built controllers on an engine and checks parameters, transitions, playheads
 * and the animation events sent to an object's components. The fixture makes an object with a
 * recording receiver and an Animator; a test sets parameters or plays a state, runs frames, then
 * compares the current state, the playhead or the recorded calls. Transitions are decided during a
 * frame, while play() and setController() take effect at once. The later tests change or destroy
 * the object in the middle of a frame, from inside an event, and expect no further event to reach
 * it.
 */
#include "platform/anim/Animator.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace engine;

namespace {

using Cond = AnimatorCondition;
using Mode = AnimatorConditionMode;
constexpr float kStep = 0.125f;  // exact in binary, so playheads land on event times

// Takes every animation event; names starting with "unknown" are not its methods.
struct Receiver : Behaviour {
  // Borrowed from the test and must outlive the frames that can call in; null means nothing is
  // recorded.
  std::vector<std::string>* calls = nullptr;
  // Runs after the name has been recorded, so a hook that destroys or hides the object still
  // leaves its own call in the list.
  std::function<void(std::string_view)> onCall;
  // Returning false reports that the method does not exist here, which is what leads to the
  // warning about an event without a receiver.
  bool callMethod(std::string_view name) override {
    if (name.starts_with("unknown")) return false;
    if (calls) calls->emplace_back(name);
    if (onCall) onCall(name);
    return true;
  }
};

// Builds a new controller on each call, so a test can add states and events to its own without
// touching another's. Idle is added first and, with no default state named, is where playing
// begins.
std::shared_ptr<AnimatorController> robotController() {
  auto c = AnimatorController::create("Robot");
  c->addBool("aiming").addBool("die").addTrigger("throw").addTrigger("hit");
  // Defaults other than zero, so that a parameter started from its default can be told from one
  // merely zeroed.
  c->addFloat("speed", 0.5f).addInt("combo", 2);
  c->addState("Idle", 1, true).addState("Throw", 0.5f).addState("Hit", 0.25f);
  c->addState("Aim", 1, true).addState("Death", 2).addState("shoot1", 0.5f);
  c->addTransition("Idle", "Throw", {{Mode::If, "throw"}});
  c->addTransition("Throw", "Idle");  // at its end
  c->addTransition("Idle", "Aim", {{Mode::If, "aiming"}});
  c->addTransition("Aim", "Idle", {{Mode::IfNot, "aiming"}});
  c->addTransition("Idle", "Hit", {{Mode::Greater, "speed", 2}});
  c->addAnyStateTransition("Death", {{Mode::If, "die"}});
  return c;
}

class AnimatorTest : public ::testing::Test {
 protected:
  // Accepts a null controller. The receiver member follows the latest object made, while the
  // objects made in one test share the one list of calls.
  Animator& make(std::shared_ptr<AnimatorController> c, std::string name = "robot") {
    GameObject& g = eng.createObject(std::move(name));
    receiver = &g.addComponent<Receiver>();
    receiver->calls = &calls;
    Animator& a = g.addComponent<Animator>();
    a.setController(std::move(c));
    return a;
  }
  void frames(int n, float dt = kStep) {
    for (int i = 0; i < n; ++i) eng.frame(dt);
  }
  Engine eng;
  Receiver* receiver = nullptr;
  std::vector<std::string> calls;
};

TEST_F(AnimatorTest, ParametersStartAtControllerDefaultsAndKeepWhatIsSet) {
  Animator& a = make(robotController());
  // Bools and triggers are added without a default and begin false; the float and the int begin at
  // the values given in robotController().
  EXPECT_FALSE(a.getBool("aiming"));
  EXPECT_FLOAT_EQ(a.getFloat("speed"), 0.5f);
  EXPECT_EQ(a.getInteger("combo"), 2);
  EXPECT_FALSE(a.getTrigger("throw"));

  a.setBool("aiming", true);
  a.setFloat("speed", 1.5f);
  a.setInteger("combo", 7);
  a.setTrigger("hit");
  EXPECT_TRUE(a.getBool("aiming"));
  EXPECT_FLOAT_EQ(a.getFloat("speed"), 1.5f);
  EXPECT_EQ(a.getInteger("combo"), 7);
  EXPECT_TRUE(a.getTrigger("hit"));
  a.resetTrigger("hit");
  EXPECT_FALSE(a.getTrigger("hit"));
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersAreLoggedOnceAndChangeNothing) {
  Animator& a = make(robotController());
  LogCapture log;
  // The kind has to match: a bool written to a float parameter is not converted, it is refused and
  // the 0.5 stays.
  a.setBool("speed", true);  // a float
  a.setBool("speed", true);
  a.setFloat("missing", 3);
  EXPECT_FLOAT_EQ(a.getFloat("speed"), 0.5f);
  EXPECT_FLOAT_EQ(a.getFloat("missing"), 0);
  EXPECT_EQ(log.count("no bool parameter 'speed'"), 1);
  // Both setFloat and getFloat failed to find it, yet there is one line: the two share the record
  // of what has been reported.
  EXPECT_EQ(log.count("no float parameter 'missing'"), 1);

  Animator& bare = make(nullptr, "bare");
  bare.setTrigger("hit");
  EXPECT_TRUE(log.contains(LogLevel::Warning, "Animator on 'bare': no controller"));
  EXPECT_TRUE(bare.parameters().empty());
  EXPECT_EQ(bare.currentState(), "");
  frames(2);  // no controller: nothing to tick, nothing breaks
}

// A parameter found once is set without a search, and found again on another animator or after a
// change of controller; a missing one is told once and sets nothing.
TEST_F(AnimatorTest, ParametersFoundOnceFollowTheirAnimatorAndController) {
  using Kind = AnimatorParameterType;
  Animator& a = make(robotController());
  Animator& b = make(robotController(), "other");
  // A ref holds a name and a kind and can be passed in place of the name. It is not tied to one
  // animator, so what it remembers of an earlier search must be checked against the animator it is
  // used on.
  Animator::ParamRef speed{"speed", Kind::Float}, aiming{"aiming", Kind::Bool};
  Animator::ParamRef hit{"hit", Kind::Trigger}, missing{"missing", Kind::Bool};
  a.setFloat(speed, 3);
  a.setBool(aiming, true);
  a.setTrigger(hit);
  EXPECT_FLOAT_EQ(a.getFloat("speed"), 3);
  EXPECT_TRUE(a.getBool("aiming"));
  EXPECT_TRUE(a.getTrigger("hit"));
  b.setFloat(speed, 4);  // the same ref on another animator
  EXPECT_FLOAT_EQ(b.getFloat("speed"), 4);
  // The write through b must not land in a, although both controllers have the same layout.
  EXPECT_FLOAT_EQ(a.getFloat("speed"), 3);

  auto swapped = AnimatorController::create("Swapped");
  // "speed" was the fifth parameter of the robot controller and is the second here, behind
  // "other". A position remembered from before would miss it, which is why both are read back
  // below.
  swapped->addBool("other").addFloat("speed").addState("Idle", 1, true);
  a.setController(swapped);
  a.setFloat(speed, 5);  // now the second parameter
  EXPECT_FLOAT_EQ(a.getFloat("speed"), 5);
  EXPECT_FALSE(a.getBool("other"));

  LogCapture log;
  // A failed search must not be remembered as a position: the second call has to set nothing as
  // well, without another log line.
  a.setBool(missing, true);
  a.setBool(missing, true);
  EXPECT_EQ(log.count("no bool parameter 'missing'"), 1);
  EXPECT_FALSE(a.getBool("other"));
}

TEST_F(AnimatorTest, ParameterListGivesNamesAndKindsForAGenericReset) {
  Animator& a = make(robotController());
  a.setFloat("speed", 4);
  a.setTrigger("throw");
  a.setBool("aiming", true);
  std::vector<std::pair<std::string, AnimatorParameterType>> seen;
  // Values are written while the list is being walked, so setting a parameter must not add, remove
  // or reorder entries.
  for (const auto& p : a.parameters()) {
    seen.emplace_back(p.name, p.type);
    if (p.type == AnimatorParameterType::Float) a.setFloat(p.name, 0);
    if (p.type == AnimatorParameterType::Trigger) a.resetTrigger(p.name);
  }
  using T = AnimatorParameterType;
  // The order is that of the add calls in robotController(), not sorted by name or grouped by
  // kind.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, T>>{{"aiming", T::Bool},
                                                          {"die", T::Bool},
                                                          {"throw", T::Trigger},
                                                          {"hit", T::Trigger},
                                                          {"speed", T::Float},
                                                          {"combo", T::Int}}));
  EXPECT_FLOAT_EQ(a.getFloat("speed"), 0);
  EXPECT_FALSE(a.getTrigger("throw"));
  EXPECT_TRUE(a.getBool("aiming"));  // other kinds left alone
}

TEST_F(AnimatorTest, PlayEntersTheStateAtOnceFromItsStart) {
  Animator& a = make(robotController());
  EXPECT_EQ(a.currentState(), "Idle");
  frames(3);
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0.375f);
  EXPECT_TRUE(a.play("Death"));
  // Read with no frame in between: play() changes the state inside the call and puts the playhead
  // at 0.
  EXPECT_TRUE(a.isInState("Death"));
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0);
  frames(4);
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0.25f);  // 0.5 s of a 2 s state
  EXPECT_TRUE(a.play("Death"));                // again: from the start
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0);

  LogCapture log;
  // An unknown name returns false and leaves the running state as it was, with a warning.
  EXPECT_FALSE(a.play("Nope"));
  EXPECT_EQ(a.currentState(), "Death");
  EXPECT_TRUE(log.contains(LogLevel::Warning, "no state 'Nope'"));
}

TEST_F(AnimatorTest, PlayheadFollowsScaledTimeAndSpeed) {
  Animator& a = make(robotController());
  a.play("Death");  // 2 s
  // Frames still run at scale 0, but they carry no time, so the playhead must not move.
  eng.setTimeScale(0);
  frames(4);
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0);
  eng.setTimeScale(2);
  frames(2);
  // Two frames of 0.125 s at double time make 0.5 s.
  EXPECT_FLOAT_EQ(a.stateTime(), 0.5f);
  eng.setTimeScale(1);
  a.speed = 0.5f;
  frames(2);
  // The animator's own speed multiplies the frame time: 0.5 + 2 x 0.125 x 0.5 = 0.625.
  EXPECT_FLOAT_EQ(a.stateTime(), 0.625f);
  // Past the end the playhead keeps counting; the whole part is the completed cycles.
  a.speed = 1;
  frames(16);
  // 0.625 + 16 x 0.125 = 2.625 s, and divided by the state's 2 s that is 1.3125. The state does
  // not loop and has no way out, so it stays current past its end.
  EXPECT_FLOAT_EQ(a.normalizedTime(), 1.3125f);
}

// One row: act prepares a new animator before any frame, then that many frames run and the state
// is compared.
struct TransitionCase {
  const char* name;
  std::function<void(Animator&)> act;
  int frames;
  const char* expectState;
};
// GoogleTest finds this by argument lookup and prints the row's name; otherwise it would dump the
// struct's bytes in its messages.
void PrintTo(const TransitionCase& c, std::ostream* os) {
  *os << c.name;
}

class AnimatorTransitionTest : public AnimatorTest,
                               public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(AnimatorTransitionTest, TakesTheTransitionWhoseConditionsHold) {
  const TransitionCase& c = GetParam();
  Animator& a = make(robotController());
  c.act(a);
  frames(c.frames);
  EXPECT_EQ(a.currentState(), c.expectState);
}

INSTANTIATE_TEST_SUITE_P(
    Animator, AnimatorTransitionTest,
    ::testing::Values(
        TransitionCase{"NothingSet", [](Animator&) {}, 3, "Idle"},
        TransitionCase{"Trigger", [](Animator& a) { a.setTrigger("throw"); }, 1, "Throw"},
        // Throw lasts 0.5 s, then its exit-time transition returns to Idle.
        TransitionCase{"ExitTimeBack", [](Animator& a) { a.setTrigger("throw"); }, 6, "Idle"},
        TransitionCase{"BoolOn", [](Animator& a) { a.setBool("aiming", true); }, 1, "Aim"},
        TransitionCase{"BoolOffAgain",
                       [](Animator& a) {
                         // "aiming" is already false by default, so Aim is entered by play() and
                         // its way back is open from the first frame.
                         a.play("Aim");
                         a.setBool("aiming", false);
                       },
                       1, "Idle"},
        TransitionCase{"FloatAtThresholdIsNotGreater", [](Animator& a) { a.setFloat("speed", 2); },
                       2, "Idle"},
        TransitionCase{"FloatGreater", [](Animator& a) { a.setFloat("speed", 2.5f); }, 1, "Hit"},
        TransitionCase{"AnyStateFromAnywhere",
                       [](Animator& a) {
                         // Aim has no transition of its own to Death, so arriving there shows that
                         // the any-state transition is looked at too.
                         a.play("Aim");
                         a.setBool("die", true);
                       },
                       1, "Death"},
        TransitionCase{"TriggerOnlyFromItsState",
                       [](Animator& a) {
                         a.play("Death");
                         a.setTrigger("throw");
                       },
                       2, "Death"}),
    [](const auto& info) { return std::string(info.param.name); });

// An animator that let nothing through does not look again until something it tested changes:
// each case changes parameters between frames of a settled animator and expects the state that a
// fresh look at every frame would give.
std::shared_ptr<AnimatorController> settlingController() {
  auto c = AnimatorController::create("Settling");
  c->addBool("ready").addBool("down").addBool("shielded").addFloat("speed").addInt("combo");
  c->addState("Idle", 1, true).addState("Run", 1, true).addState("Guard", 1, true);
  c->addState("Strike", 1, true).addState("Down", 1, true).addState("Combo", 1, true);
  c->addTransition("Idle", "Run", {{Mode::Greater, "speed", 2}});
  c->addTransition("Idle", "Combo", {{Mode::Equals, "combo", 3}});
  // Needs both the condition and half of the state played. From a fresh play(), the playhead
  // reaches 0.5 on the fourth frame and Strike is entered on the fifth, since the exit time is
  // compared before that frame's advance.
  c->addTransition("Guard", "Strike", {{Mode::If, "ready"}}, 0.5f);
  // "shielded" is only tested once "down" holds.
  c->addAnyStateTransition("Down", {{Mode::If, "down"}, {Mode::IfNot, "shielded"}});
  return c;
}

struct SettleStep {
  // May be null: the step then only lets frames pass, to show that the state settles or that time
  // alone opens a transition.
  std::function<void(Animator&)> act;
  int frames;
  const char* expectState;
};
struct SettleCase {
  const char* name;
  std::vector<SettleStep> steps;
};
void PrintTo(const SettleCase& c, std::ostream* os) {
  *os << c.name;
}

class AnimatorSettleTest : public AnimatorTest, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(AnimatorSettleTest, LooksAgainWhenWhatItTestedChanges) {
  Animator& a = make(settlingController());
  int n = 0;
  // The steps share one animator and build on each other. Starting afresh for each would hide the
  // very thing tested, an animator that has stopped looking and must notice a change.
  for (const SettleStep& s : GetParam().steps) {
    if (s.act) s.act(a);
    frames(s.frames);
    EXPECT_EQ(a.currentState(), s.expectState) << "after step " << n;
    ++n;
  }
}

// The lambda copies the pointer, not the text, so n has to outlive the test; the rows pass string
// literals, which do.
auto setFloat(const char* n, float v) {
  return [=](Animator& a) { a.setFloat(n, v); };
}
auto setBool(const char* n, bool v) {
  return [=](Animator& a) { a.setBool(n, v); };
}

INSTANTIATE_TEST_SUITE_P(
    Animator, AnimatorSettleTest,
    ::testing::Values(
        SettleCase{"FloatStaysUnderThenCrosses",
                   {{nullptr, 2, "Idle"},
                    {setFloat("speed", 1.5f), 2, "Idle"},
                    {setFloat("speed", 1.75f), 2, "Idle"},
                    {setFloat("speed", 2.5f), 1, "Run"}}},
        SettleCase{"IntComesToItsValue",
                   {{[](Animator& a) { a.setInteger("combo", 2); }, 2, "Idle"},
                    {[](Animator& a) { a.setInteger("combo", 3); }, 1, "Combo"}}},
        // Set at a quarter of the state, the condition waits for the exit time at a half.
        SettleCase{"ConditionWaitsForItsExitTime",
                   {{[](Animator& a) { a.play("Guard"); }, 2, "Guard"},
                    {setBool("ready", true), 2, "Guard"},
                    {nullptr, 1, "Strike"}}},
        SettleCase{"ExitTimePassedThenCondition",
                   {{[](Animator& a) { a.play("Guard"); }, 6, "Guard"},
                    {setBool("ready", true), 1, "Strike"}}},
        // A change to "shielded" while "down" is off changes nothing that was tested; once "down"
        // holds, "shielded" is tested and its change counts.
        SettleCase{"SecondConditionCountsOnceTheFirstHolds",
                   {{setBool("shielded", true), 2, "Idle"},
                    {setBool("down", true), 2, "Idle"},
                    {setBool("shielded", false), 1, "Down"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, ATransitionConsumesItsTriggerButAnUnusedTriggerWaits) {
  Animator& a = make(robotController());
  a.play("Death");
  a.setTrigger("throw");  // Death has no transition on it: stays set
  frames(2);
  EXPECT_TRUE(a.getTrigger("throw"));
  // play() leaves triggers alone, so the one set during Death is still waiting, and Idle's
  // transition takes it on the next frame.
  a.play("Idle");
  frames(1);
  EXPECT_EQ(a.currentState(), "Throw");
  EXPECT_FALSE(a.getTrigger("throw"));
}

TEST_F(AnimatorTest, AnyStateTransitionDoesNotReenterItsOwnState) {
  Animator& a = make(robotController());
  a.setBool("die", true);
  frames(1);
  ASSERT_EQ(a.currentState(), "Death");
  frames(4);
  // Five frames of 0.125 s, counting the one that entered the state. Since "die" stays true,
  // entering again each frame would keep the playhead from getting this far.
  EXPECT_FLOAT_EQ(a.stateTime(), 0.625f);  // kept running, not restarted each frame
}

TEST_F(AnimatorTest, TimedEventsCallHooksAsThePlayheadPassesThem) {
  auto c = robotController();
  c->addState("Swing", 1);
  // Added out of order on purpose for the check: calls must follow the event times, not the order
  // of the add calls.
  c->addEvent("Swing", 0.5f, "Half").addEvent("Swing", 0, "Begin").addEvent("Swing", 1, "End");
  c->addEvent("Swing", 0.25f, "Quarter");
  Animator& a = make(c);
  a.play("Swing");
  // One list per frame, because a single list would show the order of the calls but not the frame
  // in which each came.
  std::vector<std::vector<std::string>> perFrame;
  for (int i = 0; i < 10; ++i) {
    calls.clear();
    eng.frame(kStep);
    perFrame.push_back(calls);
  }
  using V = std::vector<std::string>;
  // An event is called in the frame whose advance reaches its time. Begin, at 0, comes with the
  // first frame; Half comes with the fourth, when the playhead lands on 4 x 0.125 = 0.5. End is
  // called once and does not come back, as the state does not loop.
  EXPECT_EQ(perFrame,
            (std::vector<V>{{"Begin"}, {"Quarter"}, {}, {"Half"}, {}, {}, {}, {"End"}, {}, {}}));
}

TEST_F(AnimatorTest, EventsInALoopingStateFireEveryCycleInOrder) {
  auto c = robotController();
  c->addState("Walk", 0.5f, true).addEvent("Walk", 0.25f, "Step").addEvent("Walk", 0, "Lift");
  Animator& a = make(c);
  a.play("Walk");
  frames(12);  // 1.5 s: three cycles, and the start of a fourth
  EXPECT_EQ(calls,
            (std::vector<std::string>{"Lift", "Step", "Lift", "Step", "Lift", "Step", "Lift"}));
  calls.clear();
  // Goes from 1.5 s to 2.5 s. The Lift at 1.5 was already called by the last frame and must not be
  // repeated, while the one at 2.5 is reached and belongs to this frame.
  eng.frame(1.f);  // two whole cycles in one frame, still in order
  EXPECT_EQ(calls, (std::vector<std::string>{"Step", "Lift", "Step", "Lift"}));
}

TEST_F(AnimatorTest, EventWithoutReceiverIsLogged) {
  auto c = robotController();
  // The first frame ends at 0.125 and so passes 0.1, and the receiver turns down names that start
  // with "unknown".
  c->addEvent("Idle", 0.1f, "unknownHook");
  make(c);
  LogCapture log;
  frames(1);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "Animation event 'unknownHook' on 'robot'"));
}

struct HookCase {
  const char* name;
  // What the first hook does to the animator's object.
  std::function<void(Engine&, GameObject&, Animator&)> act;
};
void PrintTo(const HookCase& c, std::ostream* os) {
  *os << c.name;
}

class AnimatorHookTest : public AnimatorTest, public ::testing::WithParamInterface<HookCase> {};

// One long frame passes both events; after the first hook changes the world, the second must
// not run, and no later frame may call into the object.
TEST_P(AnimatorHookTest, LaterEventsStopWhenAHookChangesTheObject) {
  auto c = AnimatorController::create("Only");
  c->addState("Attack", 1, true)
      .addEvent("Attack", 0.1f, "First")
      .addEvent("Attack", 0.2f, "Second");
  c->addState("Other", 1, true);
  Animator& a = make(c);
  c.reset();  // the animator holds the only reference, as a swapped-out asset would
  GameObject& g = a.gameObject();
  Engine& e = eng;
  receiver->onCall = [&, act = GetParam().act](std::string_view n) {
    // Acts on the first event alone, so a Second that still got through would show up in the list
    // and not set off another change.
    if (n == "First") act(e, g, a);
  };
  // Ends at 0.25, past the events at 0.1 and 0.2, so both are due in this one frame.
  eng.frame(0.25f);
  EXPECT_EQ(calls, std::vector<std::string>{"First"});
  calls.clear();
  // Another whole second: had Attack gone on from 0.25, it would have reached its second cycle's
  // Second at 1.2.
  frames(8);
  for (const std::string& call : calls) EXPECT_NE(call, "Second");
}

INSTANTIATE_TEST_SUITE_P(
    Animator, AnimatorHookTest,
    ::testing::Values(
        HookCase{"DestroyObject", [](Engine& e, GameObject& g, Animator&) { e.destroy(g); }},
        HookCase{"HideObject", [](Engine&, GameObject& g, Animator&) { g.setActive(false); }},
        HookCase{"DisableAnimator", [](Engine&, GameObject&, Animator& a) { a.setEnabled(false); }},
        HookCase{"PlayOtherState", [](Engine&, GameObject&, Animator& a) { a.play("Other"); }},
        HookCase{"SwapController",
                 [](Engine&, GameObject&, Animator& a) {
                   auto other = AnimatorController::create("Swapped");
                   other->addState("Rest", 1, true);
                   // Replaces the controller whose event is being called at this moment, and with
                   // it the only reference the test left to that controller.
                   a.setController(other);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, NoEventsReachADestroyedObject) {
  auto c = robotController();
  c->addEvent("Idle", 0.5f, "Tick");
  Animator& a = make(c);
  eng.destroy(a.gameObject());
  // These 1.25 s would have passed the event at 0.5 had the object lived on.
  frames(10);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(eng.find("robot"), nullptr);
  // The animator must also leave the system's list, or the system would go on counting an object
  // that no longer exists.
  EXPECT_EQ(eng.service<AnimatorSystem>().count(), 0);
}

// What hooks see later in the frame.
struct LateLook : Behaviour {
  // Called late in the frame, after the animators have been ticked; empty means nothing to do.
  std::function<void()> look;
  void lateUpdate() override {
    if (look) look();
  }
};

// An object on its way out is not ticked: destroyed before the frame or by an earlier
// animator's event in the same frame, itself or its parent. Its playhead stays where it was for
// the rest of the frame, and no event reaches it.
TEST_F(AnimatorTest, AnObjectOnItsWayOutIsNotTicked) {
  struct Case {
    const char* name;
    bool byEvent;
    bool parent;
  };
  const Case cases[] = {{"destroyed before", false, false},
                        {"parent destroyed before", false, true},
                        {"destroyed by an earlier event", true, false},
                        {"parent destroyed by an earlier event", true, true}};
  for (const Case& c : cases) {
    auto ticking = AnimatorController::create("Ticking");
    ticking->addState("Idle", 1, true).addEvent("Idle", 0.1f, "Tick");
    // Created before the victim, so that its animator is ticked first and its event can doom the
    // victim before the victim's own turn comes.
    GameObject& killer = eng.createObject("killer");
    Receiver& kr = killer.addComponent<Receiver>();
    killer.addComponent<Animator>().setController(ticking);
    GameObject& holder = eng.createObject("holder");
    GameObject& victim = eng.createObject("victim", &holder.transform());
    std::vector<std::string> heard;
    victim.addComponent<Receiver>().calls = &heard;
    Animator& va = victim.addComponent<Animator>();
    va.setController(ticking);
    std::vector<float> playhead;
    // Sampled in both frames. The victim can still be read here after destroy(), because an object
    // is removed only once the frame is over.
    killer.addComponent<LateLook>().look = [&] { playhead.push_back(va.stateTime()); };
    // Everyone is still alive in this frame: both animators reach 0.125 and pass the Tick at 0.1,
    // which is the one call the victim may hear.
    frames(1);
    GameObject& doomed = c.parent ? holder : victim;
    if (c.byEvent)
      kr.onCall = [&](std::string_view) { eng.destroy(doomed); };
    else
      eng.destroy(doomed);
    // The killer goes from 0.125 to 1.125 and passes its Tick again at 1.1, which now runs the
    // destroying hook in the rows that have one.
    eng.frame(1.f);  // a whole cycle: the killer's event comes round again
    // The lambda refers to the victim's animator, which is gone by now, so it must not be called
    // again.
    killer.getComponent<LateLook>()->look = nullptr;
    EXPECT_EQ(playhead, (std::vector<float>{kStep, kStep})) << c.name;
    EXPECT_EQ(heard, std::vector<std::string>{"Tick"}) << c.name;  // the first frame's only
    EXPECT_EQ(eng.find("holder/victim"), nullptr) << c.name;
    eng.destroy(killer);
    // In the parent rows the holder was the doomed object and has already gone; destroying it here
    // as well would use a dead reference.
    if (!c.parent) eng.destroy(holder);
    frames(1);
  }
}

TEST_F(AnimatorTest, SwappingControllerRestartsWithTheNewAssets) {
  Animator& a = make(robotController());
  auto dino = AnimatorController::create("Dino");
  dino->addBool("BodyAttack").addBool("Spiral").addState("Stomp", 1, true);
  dino->addState("DinoIdle", 1, true);
  // Takes precedence over the order of adding; without it, Stomp would be the starting state.
  dino->defaultState = "DinoIdle";
  auto dinoAvatar = Avatar::create("DinoAvatar");
  a.setBool("aiming", true);
  frames(2);
  a.setController(dino);
  a.setAvatar(dinoAvatar);
  EXPECT_EQ(a.controller(), dino);
  EXPECT_EQ(a.avatar(), dinoAvatar);
  EXPECT_EQ(a.currentState(), "DinoIdle");
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0);
  ASSERT_EQ(a.parameters().size(), 2u);
  EXPECT_EQ(a.parameters()[0].name, "BodyAttack");
  a.setBool("BodyAttack", true);
  frames(1);
  // The same controller again changes nothing.
  a.setController(dino);
  // A second start would have cleared this bool and put the playhead back to 0; instead it keeps
  // the one step made since the swap.
  EXPECT_TRUE(a.getBool("BodyAttack"));
  EXPECT_FLOAT_EQ(a.stateTime(), kStep);
}

TEST_F(AnimatorTest, ShownAgainItStartsOverUnlessToldToKeepItsState) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keep" : "reset");
    Animator& a = make(robotController(), keep ? "keep" : "reset");
    a.keepStateOnDisable = keep;
    a.setBool("die", true);
    frames(2);
    ASSERT_EQ(a.currentState(), "Death");
    a.gameObject().setActive(false);
    frames(2);
    EXPECT_TRUE(a.getBool("die"));  // still readable while hidden
    a.gameObject().setActive(true);
    // No frame runs after showing it. The values were still there while hidden, so the reset
    // belongs to the moment it is shown: "die" is false and Idle plays again, unless the state is
    // kept.
    EXPECT_EQ(a.getBool("die"), keep);
    EXPECT_EQ(a.currentState(), keep ? "Death" : "Idle");
  }
}

TEST_F(AnimatorTest, ACopyPlaysFromDefaultsAndSendsEventsToItsOwnObject) {
  auto c = robotController();
  c->addEvent("Idle", 0.25f, "Tick");
  Animator& a = make(c);
  // Sends the original to Aim on the next frame. The copy made afterwards must not inherit this
  // value or that state, but begin in Idle.
  a.setBool("aiming", true);
  frames(1);
  GameObject& copy = eng.instantiate(a.gameObject());
  auto* ca = copy.getComponent<Animator>();
  ASSERT_NE(ca, nullptr);
  EXPECT_EQ(ca->controller(), c);
  EXPECT_FALSE(ca->getBool("aiming"));
  std::vector<std::string> copyCalls;
  // Gives the copy its own list, so that an event sent to the wrong object of the two would be
  // noticed.
  copy.getComponent<Receiver>()->calls = &copyCalls;
  calls.clear();
  // Two steps of 0.125 bring the copy's Idle to 0.25, just onto the event.
  frames(2);
  EXPECT_EQ(copyCalls, std::vector<std::string>{"Tick"});
  EXPECT_TRUE(calls.empty());  // the original is in Aim by now, with no events
}

}  // namespace
