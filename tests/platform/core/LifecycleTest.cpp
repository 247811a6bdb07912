/*
 * Pins down when the engine calls behaviour hooks and frame steps, when destroyed objects go, how
 * fixed steps follow game time, and how scene loads are requested and finished. Tests build a few
 * objects, advance the engine with frame(), then compare counters or a list of recorded calls.
 * Recorder hooks pass through note() into g_events, which LifecycleTest points at its own list for
 * the length of one test. Expected fixed steps depend on time left over from earlier frames, so
 * adding or removing a frame() call can shift them.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace engine;

namespace {

// Null outside a running LifecycleTest; note() then drops the event.
std::vector<std::string>* g_events = nullptr;

void note(const std::string& who, const char* what) {
  if (g_events) g_events->push_back(who + ":" + what);
}

// Records every hook it receives.
class Recorder : public Behaviour {
 public:
  std::string id = "r";
  void awake() override { note(id, "awake"); }
  void onEnable() override { note(id, "enable"); }
  void start() override { note(id, "start"); }
  void fixedUpdate() override { note(id, "fixed"); }
  void update() override { note(id, "update"); }
  void lateUpdate() override { note(id, "late"); }
  void onDisable() override { note(id, "disable"); }
  void onDestroy() override { note(id, "destroy"); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_events = &events; }
  // events is declared after eng and so is destroyed before it. Clearing the pointer here keeps
  // any hook that runs while the engine goes down from writing into a list that no longer exists.
  void TearDown() override { g_events = nullptr; }
  Recorder& recorder(GameObject& g, std::string id) {
    // On an active object, outside a scene build, awake and enable run inside addComponent, before
    // the id is set, and are recorded under the default id r. Tests that expect them under the
    // given id add the recorder to an inactive object or inside a scene build.
    auto& r = g.addComponent<Recorder>();
    r.id = std::move(id);
    return r;
  }
  std::vector<std::string> take() {
    // Hands over the events since the last call and empties the list, so each check sees only its
    // own stretch.
    auto e = events;
    events.clear();
    return e;
  }
  Engine eng;
  std::vector<std::string> events;
};

TEST_F(LifecycleTest, HooksRunInContractOrder) {
  eng.registerScene("S", [&](Engine& e) {
    auto& g = e.createObject("a");
    recorder(g, "a");
  });
  eng.loadSceneNow(0);
  // Loading wakes and enables the object; start waits for the first frame.
  EXPECT_EQ(take(), (std::vector<std::string>{"a:awake", "a:enable"}));
  // 1/60 s accumulates no fixed step on the first frame; three frames reach 0.05 s = 2 steps.
  eng.frame(1.f / 60);
  EXPECT_EQ(take(), (std::vector<std::string>{"a:start", "a:update", "a:late"}));
  eng.frame(1.f / 60);
  // Two frames make 2/60 = 0.033 s, which holds one step of 0.02 s and leaves 0.013 s for later.
  EXPECT_EQ(take(), (std::vector<std::string>{"a:fixed", "a:update", "a:late"}));
  GameObject* g = eng.find("a");
  eng.destroy(*g);
  eng.frame(1.f / 60);
  auto e = take();
  // Only the last two events are compared, because what else the object receives in its final
  // frame is left open. The size check guards the index below.
  ASSERT_GE(e.size(), 2u);
  EXPECT_EQ(e[e.size() - 2], "a:disable");
  EXPECT_EQ(e.back(), "a:destroy");
  EXPECT_EQ(eng.find("a"), nullptr);
}

TEST_F(LifecycleTest, SceneBuildWakesOnlyAfterEveryObjectExists) {
  // An awake that looks for another object of the scene must find it, whatever the order.
  struct Finder : Behaviour {
    bool found = false;
    void awake() override { found = engine().find("late") != nullptr; }
  };
  Finder* finder = nullptr;
  eng.registerScene("S", [&](Engine& e) {
    // If awake ran right here, late would not exist yet and the search would fail; waking has to
    // wait until the whole build function has returned.
    finder = &e.createObject("early").addComponent<Finder>();
    e.createObject("late");
  });
  eng.loadSceneNow(0);
  ASSERT_NE(finder, nullptr);
  EXPECT_TRUE(finder->found);
}

TEST_F(LifecycleTest, InactiveObjectsWakeWhenFirstActivated) {
  auto& parent = eng.createObject("p");
  auto& child = eng.createObject("c", &parent.transform());
  parent.setActive(false);
  // Added under an inactive parent, so nothing is called yet and the id is in place before the
  // first awake.
  recorder(child, "c");
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(child.activeInHierarchy());
  // The child's own flag is untouched by its parent; only the state in the hierarchy changes.
  EXPECT_TRUE(child.activeSelf());

  parent.setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"c:awake", "c:enable"}));
  parent.setActive(false);
  EXPECT_EQ(take(), (std::vector<std::string>{"c:disable"}));
  parent.setActive(true);  // awake only once
  EXPECT_EQ(take(), (std::vector<std::string>{"c:enable"}));
}

TEST_F(LifecycleTest, ObjectActivatedMidFrameStartsNextFrameBeforeItsFirstUpdate) {
  struct Activator : Behaviour {
    Ref<GameObject> target;
    void update() override {
      // Once the target is active the check fails, so it is activated a single time, in the first
      // frame's update.
      if (target && !target->activeSelf()) target->setActive(true);
    }
  };
  auto& target = eng.createObject("t");
  target.setActive(false);
  recorder(target, "t");
  eng.createObject("act").addComponent<Activator>().target = &target;
  eng.frame(1.f / 60);
  // Woken during this frame's update; no update or late update before its start.
  EXPECT_EQ(take(), (std::vector<std::string>{"t:awake", "t:enable"}));
  eng.frame(1.f / 60);
  // start comes even before the fixed step, which is due in this frame because 2/60 s exceeds 0.02
  // s.
  EXPECT_EQ(take(), (std::vector<std::string>{"t:start", "t:fixed", "t:update", "t:late"}));
}

TEST_F(LifecycleTest, DisabledBehaviourGetsNoUpdatesButStillAwakes) {
  auto& g = eng.createObject("g");
  g.setActive(false);
  auto& r = recorder(g, "g");
  // Switched off while the object is inactive, so activation finds a behaviour that may wake but
  // not be enabled.
  r.setEnabled(false);
  g.setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"g:awake"}));
  eng.frame(1.f / 60);
  EXPECT_TRUE(take().empty());
  r.setEnabled(true);
  eng.frame(1.f / 60);  // the second frame holds the first fixed step
  // start comes only now, though the object has been active for a frame already: it waits for the
  // behaviour to be enabled.
  EXPECT_EQ(take(),
            (std::vector<std::string>{"g:enable", "g:start", "g:fixed", "g:update", "g:late"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
  struct SelfDestroy : Behaviour {
    bool* stillFindable = nullptr;
    void update() override {
      // The object has to outlive this hook, since the next statement still reads a member of the
      // behaviour.
      engine().destroy(gameObject());
      *stillFindable = engine().find("x") != nullptr;
    }
  };
  bool stillFindable = false;
  auto& g = eng.createObject("x");
  auto& s = g.addComponent<SelfDestroy>();
  s.stillFindable = &stillFindable;
  Ref<SelfDestroy> ref(s);
  Ref<GameObject> obj(g);
  eng.frame(1.f / 60);
  EXPECT_FALSE(stillFindable);  // a pending destroy is no longer found by path
  EXPECT_FALSE(ref);
  EXPECT_FALSE(obj);
}

TEST_F(LifecycleTest, DestroyedReferencesReadEmpty) {
  auto& parent = eng.createObject("p");
  auto& child = eng.createObject("c", &parent.transform());
  auto& comp = child.addComponent<Recorder>();
  // Destroying the parent must empty references of every kind here: to the object, to its child,
  // and to that child's component and transform.
  Ref<GameObject> p(parent), c(child);
  Ref<Recorder> rc(comp);
  Ref<Transform> ct(child.transform());
  eng.destroy(parent);
  EXPECT_TRUE(p && c && rc && ct);  // still there until the frame ends
  eng.frame(1.f / 60);
  EXPECT_FALSE(p);
  EXPECT_FALSE(c);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(ct);
  // A new object reusing the freed slot is not mistaken for the old one.
  auto& fresh = eng.createObject("fresh");
  (void)fresh;
  EXPECT_FALSE(p);
  EXPECT_FALSE(c);
}

// Component searches remember which component types a cast failed for; a type that matches
// must still be found however many others were passed over first, through a base or a second
// base alike.
namespace searches {
struct Shape : Behaviour {};
struct Round final : Shape {};
struct Square : Shape {};
// Not a Behaviour. In Crate it is the second base, at another address than the first, so a search
// has to adjust the pointer and cannot merely reinterpret it.
struct Hurtable {
  virtual ~Hurtable() = default;
};
struct Crate : Behaviour, Hurtable {};
// Each N gives a type of its own, so every filler is one more type that a search must pass over.
template <int N>
struct Filler : Behaviour {};
// The fold over the comma operator adds the fillers from left to right, Filler<0> first.
template <int... N>
void fill(GameObject& g, std::integer_sequence<int, N...>) {
  (g.addComponent<Filler<N>>(), ...);
}
}  // namespace searches

TEST_F(LifecycleTest, ComponentSearchesFindWhatMatchesWhateverWasPassedOver) {
  using namespace searches;
  auto& crowded = eng.createObject("crowded");
  fill(crowded, std::make_integer_sequence<int, 12>{});  // more types than a search keeps
  // Added last, so a search for Shape passes over twelve other types before it reaches the match.
  auto& square = crowded.addComponent<Square>();
  // The first round fills what the searches remember and the later ones run with it, so a wrongly
  // remembered failure would show from i = 1 on.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(crowded.getComponent<Round>(), nullptr);
    EXPECT_EQ(crowded.getComponent<Hurtable>(), nullptr);
    EXPECT_EQ(crowded.getComponent<Shape>(), &square) << i;
  }
  // Uses the same searches on an object where Round and Hurtable do match, after both have failed
  // on the first one.
  auto& other = eng.createObject("other");
  fill(other, std::make_integer_sequence<int, 12>{});
  auto& round = other.addComponent<Round>();
  auto& crate = other.addComponent<Crate>();
  EXPECT_EQ(other.getComponent<Round>(), &round);
  EXPECT_EQ(other.getComponent<Shape>(), &round);
  EXPECT_EQ(other.getComponent<Hurtable>(), static_cast<Hurtable*>(&crate));
  // The hit on the other object must not make the same search succeed here.
  EXPECT_EQ(crowded.getComponent<Hurtable>(), nullptr);
  auto& both = eng.createObject("both");
  both.addComponent<Square>();
  both.addComponent<Round>();
  EXPECT_EQ(both.getComponents<Shape>().size(), 2u);
}

TEST_F(LifecycleTest, DestroyingOneComponentKeepsTheObject) {
  auto& g = eng.createObject("g");
  auto& r = recorder(g, "g");
  // Drops the awake and enable events, which were recorded before the id was set.
  take();
  Ref<Recorder> ref(r);
  eng.destroy(r);
  eng.frame(1.f / 60);
  EXPECT_FALSE(ref);
  EXPECT_EQ(g.getComponent<Recorder>(), nullptr);
  auto e = take();
  // Searched for anywhere in the list, since the frame may record other hooks as well.
  EXPECT_NE(std::find(e.begin(), e.end(), "g:destroy"), e.end());
}

TEST_F(LifecycleTest, FixedStepsPerFrameAtSixtyFps) {
  struct Counter : Behaviour {
    int fixed = 0;
    float dtSeen = 0;
    void fixedUpdate() override {
      ++fixed;
      // Inside a fixed step deltaTime reads as the step length, not as the frame's 1/60 s.
      dtSeen = time::deltaTime();
    }
  };
  auto& c = eng.createObject("c").addComponent<Counter>();
  // Sixty frames of 1/60 s make one second, and 1 / 0.02 = 50 steps.
  for (int i = 0; i < 60; ++i) eng.frame(1.f / 60);
  EXPECT_EQ(c.fixed, 50);
  EXPECT_FLOAT_EQ(c.dtSeen, 0.02f);
  // With game time standing still the frames go on, but no step falls due.
  eng.setTimeScale(0);
  for (int i = 0; i < 60; ++i) eng.frame(1.f / 60);
  EXPECT_EQ(c.fixed, 50);
  eng.setTimeScale(2);
  // One real second at double speed is two game seconds, 100 more steps: 50 + 100 = 150.
  for (int i = 0; i < 60; ++i) eng.frame(1.f / 60);
  EXPECT_EQ(c.fixed, 150);
}

struct FixedStepCase {
  const char* name;
  float frameTime;
  float timeScale;
  int frames;
  // frameTime * timeScale * frames / 0.02. For TimeScale20 that is 1/60 * 20 * 60 = 20 s of game
  // time, so 1000 steps.
  int steps;
};

class FixedStepBacklogTest : public ::testing::TestWithParam<FixedStepCase> {};

TEST_P(FixedStepBacklogTest, EveryStepOwedRunsAndTheClocksStayInStep) {
  const FixedStepCase& tc = GetParam();
  struct Counter : Behaviour {
    int fixed = 0;
    void fixedUpdate() override { ++fixed; }
  };
  Engine eng;
  auto& c = eng.createObject("c").addComponent<Counter>();
  // A frame of zero length gets the start out of the way without moving either clock.
  eng.frame(0);  // start
  eng.setTimeScale(tc.timeScale);
  for (int i = 0; i < tc.frames; ++i) {
    eng.frame(tc.frameTime);
    // Game time never runs a whole step ahead of physics time, nor falls behind it.
    const double lead = eng.time().time - eng.time().fixedTime;
    // Checked after every frame, not only at the end, so a clock that drifts and later catches up
    // is noticed too. The small tolerance allows for rounding.
    ASSERT_GE(lead, -1e-6) << "frame " << i;
    ASSERT_LT(lead, Time::kFixedDeltaTime) << "frame " << i;
  }
  EXPECT_EQ(c.fixed, tc.steps);
  EXPECT_EQ(eng.time().fixedStepCount, tc.steps);
  EXPECT_NEAR(eng.time().time, tc.frameTime * tc.timeScale * tc.frames, 1e-4);
  EXPECT_NEAR(eng.time().fixedTime, tc.steps * Time::kFixedDeltaTime, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedStepBacklogTest,
    ::testing::Values(FixedStepCase{"HalfSecondFrame", 0.5f, 1, 1, 25},
                      FixedStepCase{"TimeScale20", 1.f / 60, 20, 60, 1000},
                      FixedStepCase{"OneFramePerSecond", 1.f, 1, 3, 150},
                      FixedStepCase{"FourFramesPerSecond", 0.25f, 1, 8, 100},
                      FixedStepCase{"SlowMotion", 1.f / 60, 0.5f, 120, 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FixedStepGuard, BeyondTheBoundTheGameClockSlowsAndNoStepIsDropped) {
  struct Probe : Behaviour {
    int fixed = 0;
    float updateDt = 0;
    void fixedUpdate() override { ++fixed; }
    void update() override { updateDt = time::deltaTime(); }
  };
  Engine eng;
  // The frame of 0.5 s below would owe 25 steps. With at most 10 allowed, game time advances by 10
  // * 0.02 = 0.2 s and the remaining 0.3 s never enters the game clock.
  eng.maxFixedStepsPerFrame = 10;
  auto& p = eng.createObject("p").addComponent<Probe>();
  eng.frame(0);
  eng.frame(0.5f);
  EXPECT_EQ(p.fixed, 10);
  EXPECT_NEAR(p.updateDt, 0.2f, 1e-6);  // the frame's scaled time, as the steps covered it
  EXPECT_NEAR(eng.time().time, 0.2, 1e-6);
  EXPECT_NEAR(eng.time().fixedTime, 0.2, 1e-6);
  EXPECT_NEAR(eng.time().unscaledTime, 0.5, 1e-6);  // the real clock is not bent
  eng.frame(0.1f);  // no backlog carried over to the next frame
  // 0.1 s holds 5 steps, and 10 + 5 = 15; carried-over time would have filled the frame up to 10
  // again.
  EXPECT_EQ(p.fixed, 15);
  EXPECT_NEAR(eng.time().time, eng.time().fixedTime, 1e-6);
}

TEST_F(LifecycleTest, TimedDestroyOfASurvivorOutlivesASceneLoad) {
  eng.registerScene("One", [](Engine& e) { e.createObject("one"); });
  eng.registerScene("Two", [](Engine& e) { e.createObject("two"); });
  eng.loadSceneNow(0);
  auto& keeper = eng.createObject("keeper");
  eng.dontDestroyOnLoad(keeper);
  Ref<GameObject> k(keeper);
  // The delay is still running when the scene is replaced, so the pending destroy has to survive
  // the switch along with its object.
  eng.destroy(keeper, 0.5f);
  eng.loadScene("Two");
  eng.frame(1.f / 60);
  EXPECT_TRUE(k);
  // With the frame above this makes 41/60 = 0.68 s, past the delay of 0.5 s.
  for (int i = 0; i < 40; ++i) eng.frame(1.f / 60);
  EXPECT_FALSE(k);
}

// Two load requests while the first is under way. The same scene again: the running load goes on
// and every request reports done when it switches. Another scene: the later request wins and the
// earlier one reports done, cancelled, at once.
struct LoadCase {
  const char* name;
  bool firstAsync;
  const char* second;
  bool secondAsync;
  int repeatEvery;     // frames between repeats of the second request (0: once)
  int framesToSwitch;  // counted from the first request
  const char* expectScene;
  bool firstCancelled;
};

class SceneLoadRequestTest : public ::testing::TestWithParam<LoadCase> {};

// Starts in Menu, files two requests back to back and runs frames until the expected scene is
// active. It then checks how long that took, that the scene was built once, and what every
// handed-out operation reports.
TEST_P(SceneLoadRequestTest, SecondRequestContinuesOrSupersedesAndEveryRequestReports) {
  const LoadCase& tc = GetParam();
  Engine eng;
  int builds[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    static const char* names[3] = {"Menu", "Gameplay", "Shop"};
    eng.registerScene(names[i], [&builds, i](Engine& e) {
      ++builds[i];
      e.createObject(std::string("root") + std::to_string(i));
    });
  }
  eng.loadSceneNow(0);
  // Forgets the initial build of Menu, so a count above zero at the end would mean that Menu was
  // built again.
  builds[0] = 0;
  // An async load now switches in the twentieth frame after its request.
  eng.asyncLoadFrames = 20;

  std::shared_ptr<AsyncOperation> first;
  if (tc.firstAsync)
    first = eng.loadSceneAsync("Gameplay");
  else
    eng.loadScene("Gameplay");
  std::vector<std::shared_ptr<AsyncOperation>> later;
  auto request = [&] {
    if (tc.secondAsync)
      later.push_back(eng.loadSceneAsync(tc.second));
    else
      eng.loadScene(tc.second);
  };
  request();
  int frames = 0;
  while (eng.activeSceneName() != tc.expectScene) {
    eng.frame(1.f / 60);
    ++frames;
    ASSERT_LT(frames, 200) << "the load never completed";
    // Repeats only while Menu is still active; a request made after the switch would begin a new
    // load.
    if (tc.repeatEvery && frames % tc.repeatEvery == 0 && eng.activeSceneName() == "Menu")
      request();
  }
  // A repeat of the same scene must not restart the count: with requests every 5 frames the switch
  // still comes in frame 20.
  EXPECT_EQ(frames, tc.framesToSwitch);
  EXPECT_EQ(builds[eng.sceneIndex(tc.expectScene)], 1);
  EXPECT_EQ(builds[0], 0);
  // Empty when the first request was the plain loadScene, which gives no operation to watch.
  if (first) {
    EXPECT_TRUE(first->isDone);
    EXPECT_EQ(first->cancelled, tc.firstCancelled);
    if (!tc.firstCancelled) {
      EXPECT_FLOAT_EQ(first->progress, 1);
    }
  }
  for (auto& op : later) {
    ASSERT_TRUE(op);
    EXPECT_TRUE(op->isDone);
    // The later requests name the scene that ends up loaded, so none of them may count as
    // cancelled, whether they joined a running load or replaced it.
    EXPECT_FALSE(op->cancelled);
  }
}

// A switch after 1 frame means a plain load decides, even if an async request for the same scene
// follows it. The other way round, a plain request does not hurry a running async load of the same
// scene, which keeps its 20 frames.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneLoadRequestTest,
    ::testing::Values(
        // A Next button pressed every 5 frames while the level loads.
        LoadCase{"SameSceneAsyncRepeated", true, "Gameplay", true, 5, 20, "Gameplay", false},
        LoadCase{"SameSceneSyncDuringAsync", true, "Gameplay", false, 5, 20, "Gameplay", false},
        LoadCase{"SameSceneAsyncDuringSync", false, "Gameplay", true, 0, 1, "Gameplay", false},
        LoadCase{"OtherSceneAsyncWins", true, "Shop", true, 0, 20, "Shop", true},
        LoadCase{"OtherSceneSyncWins", true, "Shop", false, 0, 1, "Shop", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneLoadRequest, SupersededLoadReportsCancelledAtOnce) {
  Engine eng;
  eng.registerScene("A", [](Engine& e) { e.createObject("a"); });
  eng.registerScene("B", [](Engine& e) { e.createObject("b"); });
  eng.registerScene("C", [](Engine& e) { e.createObject("c"); });
  eng.loadSceneNow(0);
  auto b = eng.loadSceneAsync("B");
  // Lets the load of B get under way before C replaces it.
  eng.frame(1.f / 60);
  auto c = eng.loadSceneAsync("C");
  // Whoever waits on the first load is released now, and can tell it did not happen.
  EXPECT_TRUE(b->isDone);
  EXPECT_TRUE(b->cancelled);
  EXPECT_FALSE(c->isDone);
  // Cancelling B changes no scene by itself, and C has only just been requested.
  EXPECT_EQ(eng.activeSceneName(), "A");
}

// Hidden behaviours leave holes in the update lists; the holes are closed early when many pile up,
// but never under the walk that is running.
TEST(UpdateLists, ManyShowsAndHidesSkipOrRepeatNoUpdate) {
  struct Counter : Behaviour {
    int n = 0;
    void update() override { ++n; }
  };
  struct Toggler : Behaviour {
    bool on = true;
    std::vector<GameObject*> targets;
    void update() override {
      // Three rounds over 100 targets hide and show 300 times within a single update, so the holes
      // pile up while the list is being walked.
      for (int round = 0; on && round < 3; ++round)
        for (GameObject* g : targets) {
          g->setActive(false);
          g->setActive(true);
        }
    }
  };
  Engine eng;
  std::vector<Counter*> toggled, bystanders;
  std::vector<GameObject*> targets;
  for (int i = 0; i < 100; ++i) {
    GameObject& g = eng.createObject("toggled");
    toggled.push_back(&g.addComponent<Counter>());
    targets.push_back(&g);
  }
  // Mid-list: closing the holes before it under its walk would skip those after it.
  auto& toggler = eng.createObject("toggler").addComponent<Toggler>();
  toggler.targets = targets;
  for (int i = 0; i < 100; ++i) bystanders.push_back(&eng.createObject("b").addComponent<Counter>());
  for (int f = 0; f < 3; ++f) eng.frame(1.f / 60);
  // The bystanders were added after the toggler, so the walk reaches them after the holes appear.
  // Exactly one update per frame shows that none was skipped or repeated.
  for (Counter* b : bystanders) ASSERT_EQ(b->n, 3);

  toggler.on = false;
  // The same from outside any frame, 500 times, when no walk is running.
  for (int round = 0; round < 5; ++round)
    for (GameObject* g : toggler.targets) {
      g->setActive(false);
      g->setActive(true);
    }
  // How many updates a target got while it was being toggled in mid-walk is left open, so only the
  // growth over one quiet frame is compared.
  std::vector<int> before;
  for (Counter* c : toggled) before.push_back(c->n);
  eng.frame(1.f / 60);
  for (Counter* b : bystanders) EXPECT_EQ(b->n, 4);
  for (size_t i = 0; i < toggled.size(); ++i) EXPECT_EQ(toggled[i]->n, before[i] + 1);
}

TEST_F(LifecycleTest, ScenesLoadByNameAndIndexAndKeepSurvivors) {
  int built[2] = {0, 0};
  eng.registerScene("One", [&](Engine& e) {
    ++built[0];
    e.createObject("one");
  });
  eng.registerScene("Two", [&](Engine& e) {
    ++built[1];
    e.createObject("two");
  });
  eng.loadSceneNow(0);
  auto& keeper = eng.createObject("keeper");
  eng.dontDestroyOnLoad(keeper);
  // Not marked itself; it survives because it hangs under an object that is.
  auto& child = eng.createObject("kid", &keeper.transform());
  (void)child;
  eng.loadScene("Two");
  EXPECT_NE(eng.find("one"), nullptr);  // not before the next frame
  eng.frame(1.f / 60);
  EXPECT_EQ(eng.find("one"), nullptr);
  EXPECT_NE(eng.find("two"), nullptr);
  EXPECT_NE(eng.find("keeper/kid"), nullptr);
  EXPECT_EQ(eng.activeSceneName(), "Two");
  eng.loadScene(0);
  eng.frame(1.f / 60);
  EXPECT_EQ(eng.activeSceneIndex(), 0);
  // One was built by loadSceneNow and again by loadScene(0). Surviving objects are kept as they
  // are and do not cause a further build.
  EXPECT_EQ(built[0], 2);
  EXPECT_EQ(built[1], 1);
}

TEST_F(LifecycleTest, AsyncLoadReportsProgressThenSwitches) {
  eng.registerScene("A", [](Engine& e) { e.createObject("a"); });
  eng.registerScene("B", [](Engine& e) { e.createObject("b"); });
  eng.loadSceneNow(0);
  eng.asyncLoadFrames = 20;
  auto op = eng.loadSceneAsync("B");
  ASSERT_TRUE(op);
  std::vector<float> seen;
  while (!op->isDone) {
    eng.frame(1.f / 60);
    seen.push_back(op->progress);
    // Stops the loop if the load never finishes.
    ASSERT_LT(seen.size(), 100u);
  }
  ASSERT_EQ(seen.size(), 20u);
  // Index 8 is the ninth frame of twenty: 9 / 20 = 0.45.
  EXPECT_NEAR(seen[8], 0.45f, 1e-6);
  // The cast cuts off the fraction, so progress that came out slightly low would show as 44
  // percent.
  EXPECT_EQ(static_cast<int>(seen[8] * 100), 45);
  EXPECT_NE(eng.find("b"), nullptr);
  EXPECT_EQ(eng.find("a"), nullptr);
}

TEST_F(LifecycleTest, UnknownSceneIsLoggedAndIgnored) {
  eng.registerScene("A", [](Engine& e) { e.createObject("a"); });
  eng.loadSceneNow(0);
  LogCapture logs;
  eng.loadScene("Nope");
  // No scene has index 7, and the caller gets a null operation. Code that waits on the result has
  // to check for that.
  EXPECT_EQ(eng.loadSceneAsync(7), nullptr);
  eng.frame(1.f / 60);
  EXPECT_NE(eng.find("a"), nullptr);
  EXPECT_TRUE(logs.contains(LogLevel::Error, "Nope"));
}

TEST_F(LifecycleTest, FindByPathAndChildByIndex) {
  auto& a = eng.createObject("a");
  auto& b = eng.createObject("b", &a.transform());
  auto& c1 = eng.createObject("c", &b.transform());
  auto& c2 = eng.createObject("d", &b.transform());
  c1.setActive(false);
  EXPECT_EQ(eng.find("a/b/c"), &c1);  // inactive objects are found by path
  EXPECT_EQ(a.transform().find("b/d"), &c2.transform());
  EXPECT_EQ(b.transform().child(1), &c2.transform());
  // An index past the last child gives null.
  EXPECT_EQ(b.transform().child(2), nullptr);
  EXPECT_EQ(eng.find("a/x"), nullptr);
  // The inactive sibling before it still counts.
  EXPECT_EQ(c2.transform().siblingIndex(), 1);
}

}  // namespace

namespace {

// Services made from inside another service's step must not upset the walk over the steps.
template <int N>
struct LateService : engine::EngineSystem {
  explicit LateService(engine::Engine& e) {
    // Adds to the very phase whose steps are being run when FirstService creates this service,
    // which puts the growing list to the test.
    e.addFrameStep(engine::FramePhase::Tweens, 0, *this,
                   [](engine::EngineSystem& s, float) { ++static_cast<LateService&>(s).calls; });
  }
  int calls = 0;
};
struct FirstService : engine::EngineSystem {
  explicit FirstService(engine::Engine& e) : eng(e) {
    e.addFrameStep(engine::FramePhase::Tweens, 0, *this, [](engine::EngineSystem& s, float) {
      static_cast<FirstService&>(s).makeMore();
    });
  }
  engine::Engine& eng;
  // Runs in each frame, but creates the services only the first time; later calls find the ones
  // that exist.
  void makeMore() {
    // Enough new services to make the list grow past what it had room for.
    [this]<int... N>(std::integer_sequence<int, N...>) {
      (eng.service<LateService<N>>(), ...);
    }(std::make_integer_sequence<int, 16>{});
  }
};

TEST(FramePipeline, ServicesMadeInsideAStepJoinFromTheNextFrame) {
  engine::Engine eng;
  eng.service<FirstService>();
  for (int i = 0; i < 3; ++i) eng.frame(1.f / 60);
  // Created during the first of three frames and called in the second and third, hence 2. The
  // first and the last service made are checked.
  EXPECT_EQ(eng.service<LateService<0>>().calls, 2);
  EXPECT_EQ(eng.service<LateService<15>>().calls, 2);
}

// Steps run by phase, then by order, then in the order they were added, whatever order they
// were added in; the behaviours' hooks sit between the phases as the frame says.
struct StepRecorder : engine::EngineSystem {
  std::vector<std::string> calls;
};
// Writes to the same list as the steps, so hooks and steps appear in one common order. calls must
// be set before the first frame, since the hooks use it unchecked.
struct RecordingBehaviour : engine::Behaviour {
  std::vector<std::string>* calls = nullptr;
  void fixedUpdate() override { calls->push_back("fixedUpdate"); }
  void update() override { calls->push_back("update"); }
  void lateUpdate() override { calls->push_back("lateUpdate"); }
};

struct PipelineStep {
  engine::FramePhase phase;
  int order;
  const char* name;
};
// Not listed in running order. The two tweens rows share phase and order, so only the order of
// adding separates them: tweens before tweens 2.
constexpr PipelineStep kSteps[] = {
    {engine::FramePhase::Render, 0, "render"},        {engine::FramePhase::Audio, 0, "audio"},
    {engine::FramePhase::Tweens, 10, "tweens"},       {engine::FramePhase::Tweens, 0, "animators"},
    {engine::FramePhase::LateUpdate, 0, "late step"}, {engine::FramePhase::Update, 0, "update step"},
    {engine::FramePhase::FixedStep, 0, "physics"},    {engine::FramePhase::Tweens, 10, "tweens 2"},
};
// The row number is a template argument, so every row gets a plain function of its own and nothing
// has to be captured.
template <size_t I>
void recordStep(engine::EngineSystem& s, float) {
  static_cast<StepRecorder&>(s).calls.push_back(kSteps[I].name);
}

TEST(FramePipeline, StepsRunByPhaseThenOrderWhateverTheyWereAddedIn) {
  engine::Engine eng;
  StepRecorder rec;
  eng.addSystem(&rec);
  [&]<size_t... I>(std::index_sequence<I...>) {
    (eng.addFrameStep(kSteps[I].phase, kSteps[I].order, rec, &recordStep<I>), ...);
  }(std::make_index_sequence<std::size(kSteps)>{});
  eng.createObject("b").addComponent<RecordingBehaviour>().calls = &rec.calls;

  // A frame of exactly one fixed step, so fixedUpdate and the physics step each appear once.
  eng.frame(engine::Time::kFixedDeltaTime);
  const std::vector<std::string> frame = {"fixedUpdate", "physics",   "update",    "update step",
                                          "animators",   "tweens",    "tweens 2",  "lateUpdate",
                                          "late step",   "audio",     "render"};
  EXPECT_EQ(rec.calls, frame);

  rec.calls.clear();
  eng.removeSystem(&rec);  // its steps go with it
  eng.frame(engine::Time::kFixedDeltaTime);
  // The behaviour still records into rec, which is alive although the engine no longer knows it.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"fixedUpdate", "update", "lateUpdate"}));
}

}  // namespace
