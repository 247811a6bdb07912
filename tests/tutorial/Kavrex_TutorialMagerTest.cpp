// The tutorial as a new player meets it in the gameplay scene: what completes each step, the
// step check with its reward, fade and reset, overlapping checks, steps done before their turn,
// and the way out with the coins.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/FootControls.h"
#include "content/SceneList.h"
#include "content/TutorialVoices.h"
#include "content/gameplay/GameplayBuild.h"
#include "frontend/Toolkit_MainMenuManager.h"
#include "gameplay/SceneNames.h"
#include "kits/TutorialSteps.h"
#include "platform/anim/Tweens.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/storage/KeyValueBackend.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScriptedInput.h"
#include "platform/ui/UiSystem.h"
#include "player/Kavrex_GameManger.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"
#include "tutorial/Kavrex_TutorialMager.h"
#include "world/Demo.h"

using namespace engine;

namespace {

// Each test runs against a gameplay scene built from scratch on an empty in-memory store. The
// table tests also call SetUp by hand at the top of their loops, so every case starts with a new
// engine, a new store and the first step, whatever the case before it left behind.
struct TutorialTest : ::testing::Test {
  static constexpr float kFrame = 1.f / 60;
  std::unique_ptr<Engine> eng;

  void SetUp() override {
    engine::log::setQuiet(true);
    // The old engine has to go first: assigning the new one directly would construct it while the
    // old one is still alive, and the scene's managers are reached through static instance
    // pointers.
    eng.reset();
    eng = std::make_unique<Engine>();
    ProgressStore& store =
        ProgressStore::install(std::make_unique<engine::MemoryKeyValueBackend>());
    store.setInt(progresskeys::kFirstTime, 1);  // the intro cutscene was seen: straight in
    content::registerScenes(*eng);
    eng->loadSceneNow(eng->sceneIndex(scenes::kGameplay));
    frames(2);
    // settle dereferences the tutorial manager, so the null check has to come before it.
    ASSERT_NE(tut(), nullptr);
    // A check already under way after the load would overlap with the first one a test starts, so
    // it is run to its end here.
    settle();
  }
  void TearDown() override { eng.reset(); }

  Kavrex_TutorialMager* tut() const { return Kavrex_TutorialMager::instance; }
  ProgressStore& store() const { return ProgressStore::current(); }
  int score() const { return Kavrex_GameManger::instance->gameEssentials.currentScore; }
  GameObject* find(const char* path) const { return eng->find(path); }
  // A path that finds nothing counts as not shown, so a false result does not prove that the
  // object exists.
  bool shown(const char* path) const {
    GameObject* g = find(path);
    return g && g->activeInHierarchy();
  }
  bool robotShown() const {
    return Kavrex_GameManger::instance->playerComponent.player->gameObject().activeInHierarchy();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng->frame(kFrame);
  }
  // Rounded rather than cut off, since the division can land just under a whole number: 1.3 s
  // gives 78 frames.
  void seconds(float s) { frames(static_cast<int>(std::lround(s / kFrame))); }
  // Runs until no step check is under way.
  void settle(float limit = 12) {
    // The default limit allows 720 frames. Running into it is not reported, so callers assert on
    // the state they expect afterwards.
    for (int i = 0; i < limit * 60 && tut()->checksRunning() > 0; ++i) frames(1);
  }
  // Runs until `done` holds or `limit` seconds pass; returns the seconds it took.
  std::optional<float> until(const std::function<bool()>& done, float limit) {
    // The condition is tested before each frame, so one that already holds gives 0 s, and one that
    // turns true after 360 frames gives 6 s. The result is an optional, so ASSERT_TRUE on it asks
    // whether the condition was met and not whether the time is nonzero.
    for (int i = 0; i < limit * 60; ++i) {
      if (done()) return i * kFrame;
      frames(1);
    }
    return std::nullopt;
  }
  // The tutorial at step k with the steps before it passed.
  void reach(int k) {
    // tutNum is read anew on each pass because one check may lead to another when a later step is
    // already done. The steps are passed through real checks, so their rewards are paid too:
    // reach(9) leaves 9 x 500 = 4500 points.
    while (tut()->tutNum < k) {
      tut()->markStepDone(tut()->tutNum);
      tut()->CheckTut();
      settle();
    }
  }
  // The key is down for three frames. No frame runs after the release, so the game sees the key go
  // up only in the caller's next frame.
  void tapKey(int code) {
    eng->input().setKey(code, true);
    frames(3);
    eng->input().setKey(code, false);
  }
  // A fatal assertion returns from this helper only, not from the calling test, so callers check
  // the effect of the press themselves.
  void press(const char* path) {
    GameObject* g = find(path);
    ASSERT_NE(g, nullptr) << path;
    ASSERT_TRUE(g->getComponent<Button>()->press()) << path;
  }
};

TEST_F(TutorialTest, TheLookStepNeedsAHundredPadMovesAndTheCountStopsAt101) {
  ASSERT_EQ(tut()->tutNum, 0);
  EXPECT_TRUE(shown("Tutorial/TutorialUi/LookHint"));
  ScriptedInput pad(*eng);
  // 99 moves are one short: the count is stored but the step stays open until the single move
  // below brings it to 100.
  ASSERT_GT(pad.touchMove(99), 0);
  frames(2);
  EXPECT_EQ(store().getInt("TOUCH"), 99);
  EXPECT_FALSE(tut()->stepDone(0));
  pad.touchMove(1);
  frames(1);
  EXPECT_EQ(store().getInt("TOUCH"), 100);
  EXPECT_TRUE(tut()->stepDone(0));
  settle();
  EXPECT_EQ(tut()->tutNum, 1);
  EXPECT_EQ(score(), 500);
  // The pad is back for every later step; its count goes one past and stays.
  ASSERT_GT(pad.touchMove(40), 0);
  frames(1);
  EXPECT_EQ(store().getInt("TOUCH"), 101);
}

TEST_F(TutorialTest, MouseLookCountsLikeThePadButAPadMoveCountsOnce) {
  // The view has the mouse (the HUD is the top panel), as in the window.
  ASSERT_TRUE(eng->service<UiSystem>().pointerLocked());
  // Each frame with mouse movement counts one, whatever the size of the movement, so 30 frames
  // give 30. The idle frame after the loop adds nothing.
  for (int i = 0; i < 30; ++i) {
    eng->input().addAxisDelta("Mouse X", 0.3f);
    frames(1);
  }
  frames(1);
  EXPECT_EQ(store().getInt("TOUCH"), 30);
  // Pad moves drive the same look axes; they are the pad's to count.
  ScriptedInput(*eng).touchMove(10);
  frames(2);
  // 30 mouse frames and 10 pad moves make 40. If the axis movement caused by the pad were counted
  // as mouse look as well, the total would be higher.
  EXPECT_EQ(store().getInt("TOUCH"), 40);
  // A still mouse counts nothing.
  frames(30);
  EXPECT_EQ(store().getInt("TOUCH"), 40);
  // Nor does the mouse once no tutorial runs: a level would write the store every frame.
  eng->destroy(tut()->gameObject());
  frames(1);
  ASSERT_EQ(engine::TutorialSteps::current(), nullptr);
  for (int i = 0; i < 10; ++i) {
    eng->input().addAxisDelta("Mouse X", 0.3f);
    frames(1);
  }
  EXPECT_EQ(store().getInt("TOUCH"), 40);
}

TEST_F(TutorialTest, ForwardFramesCountInTotalNotInARow) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, float>> input;  // frames held at a value
    bool done;
  };
  // The first case adds up to 20 + 20 + 10 = 50 across two pauses. The third reaches at most 30 +
  // 19 = 49, and would pass 50 easily if the 40 frames at 0.89 counted.
  const Case cases[] = {
      {"50 frames in three stretches", {{20, 1}, {10, 0}, {20, 0.95f}, {5, 0}, {10, 1}}, true},
      {"49 frames forward", {{49, 1}}, false},
      {"below 0.9 does not count", {{30, 1}, {40, 0.89f}, {19, 0.9f}}, false},
      {"backwards does not count", {{100, -1}}, false},
  };
  for (const Case& c : cases) {
    // Without a rebuild the forward frames of one case would carry over into the next.
    SetUp();
    reach(1);
    for (auto [n, v] : c.input) {
      eng->input().setAxis("Vertical", v);
      frames(n);
    }
    eng->input().setAxis("Vertical", 0);
    frames(2);
    EXPECT_EQ(tut()->stepDone(1), c.done) << c.name << ", counted " << tut()->trackMove;
  }
}

TEST_F(TutorialTest, TheDummyStepIsDoneWhenTheDummyHasFallen) {
  reach(2);
  GameObject* dummy = tut()->enemy.get();
  ASSERT_TRUE(dummy && dummy->activeInHierarchy());
  EXPECT_FALSE(tut()->enemy1->activeSelf());
  // The damage ends the dummy at once, but the step waits for the fall: it is still open after 1.3
  // s and done by 1.7 s.
  dummy->getComponent<Demo>()->DecHealth(1000);
  seconds(1.3f);
  EXPECT_FALSE(tut()->stepDone(2)) << "it is still falling";
  seconds(0.4f);
  EXPECT_TRUE(tut()->stepDone(2));
  settle();
  EXPECT_EQ(tut()->tutNum, 3);
  // Three steps passed, the first two through reach, at 500 each.
  EXPECT_EQ(score(), 1500);
  EXPECT_TRUE(tut()->enemy1->activeSelf()) << "the body attack's target";
}

TEST_F(TutorialTest, EachAttackAndEachFormDoesItsStep) {
  struct Case {
    const char* name;
    int step;
    std::function<void(TutorialTest&)> act;
  };
  // Step 6 appears twice because either flying or turning into the dinosaur completes it. The
  // actions take the fixture as a parameter, so the table's lambdas need no capture.
  const Case cases[] = {
      {"body attack", 3, [](TutorialTest& t) { t.tapKey(content::gameplay::kBodyAttackKey); }},
      {"spiral attack", 4, [](TutorialTest& t) { t.tapKey(content::gameplay::kSpiralKey); }},
      {"jump slam", 5, [](TutorialTest& t) { t.tapKey(content::FootControls::kJumpKey); }},
      {"flight", 6, [](TutorialTest& t) { t.tapKey(content::FootControls::kFlyKey); }},
      {"dinosaur", 6, [](TutorialTest& t) { t.press("Canvas/PlayerControls/ToDino"); }},
      {"car", 7, [](TutorialTest& t) { t.press("Canvas/PlayerControls/ToCar"); }},
      {"bike", 8, [](TutorialTest& t) { t.press("Canvas/PlayerControls/ToBike"); }},
  };
  for (const Case& c : cases) {
    SetUp();
    reach(c.step);
    ASSERT_EQ(tut()->tutNum, c.step) << c.name;
    c.act(*this);
    const auto took = until([&] { return tut()->tutNum == c.step + 1; }, 15);
    ASSERT_TRUE(took) << c.name;
    settle();
    // The rewards of the steps passed on the way are included: the car, step 7, ends at 500 x 8 =
    // 4000.
    EXPECT_EQ(score(), 500 * (c.step + 1)) << c.name;
    EXPECT_TRUE(robotShown()) << c.name;
    // The forms turn back into the robot on their own during the tutorial.
    seconds(6);
    EXPECT_EQ(Kavrex_GameManger::instance->Controler, Controler::player) << c.name;
  }
}

TEST_F(TutorialTest, TheCarStepIsCountedTwoAndAHalfSecondsAfterItIsMarked) {
  reach(7);
  press("Canvas/PlayerControls/ToCar");
  const auto marked = until([&] { return tut()->stepDone(7); }, 10);
  ASSERT_TRUE(marked);
  // The wait started right after the button press, so this is the time from the press to the mark.
  // The tolerance of 0.05 s is three frames.
  EXPECT_NEAR(*marked, 6, 0.05f);
  EXPECT_EQ(tut()->tutNum, 7);
  // This wait counts from zero again, so its 2.5 s run from the mark and come to about 8.5 s after
  // the press.
  const auto counted = until([&] { return tut()->tutNum == 8; }, 5);
  ASSERT_TRUE(counted);
  EXPECT_NEAR(*counted, 2.5f, 0.05f);
}

TEST_F(TutorialTest, ASecondCheckDuringARunningOneLeavesTheRobotShownAndTheFadeHidden) {
  tut()->markStepDone(0);
  tut()->CheckTut();
  // Far enough into the first check for the fade to cover the scene and the robot to be hidden,
  // which is the state the second check must not take for the normal one.
  seconds(1.5f);
  EXPECT_TRUE(tut()->fade->activeSelf());
  EXPECT_FALSE(robotShown());
  tut()->markStepDone(1);
  tut()->CheckTut();
  EXPECT_EQ(tut()->checksRunning(), 2);
  EXPECT_EQ(tut()->tutNum, 2) << "each run passes the step done at its start";
  settle();
  // Two steps at 500 each: overlapping runs neither lose a reward nor pay one twice.
  EXPECT_EQ(score(), 1000);
  EXPECT_FALSE(tut()->fade->activeSelf());
  EXPECT_TRUE(robotShown());
  EXPECT_TRUE(shown("Tutorial/TutorialUi/PopupShoot"));
  EXPECT_FALSE(shown("Tutorial/TutorialUi/PopupLook"));
  EXPECT_FALSE(shown("Tutorial/TutorialUi/PopupWalk"));
}

TEST_F(TutorialTest, AStepDoneBeforeItsTurnIsPassedWhenItComesUp) {
  // Walking while the look step is shown: the walk is done, but not its turn.
  eng->input().setAxis("Vertical", 1);
  // 50 frames are just enough to complete the walk while the look step is still the current one.
  frames(50);
  eng->input().setAxis("Vertical", 0);
  ASSERT_TRUE(tut()->stepDone(1));
  settle();
  EXPECT_EQ(tut()->tutNum, 0);
  EXPECT_EQ(score(), 0);
  // Looking round passes the look step, and the walk follows with nothing more done.
  ScriptedInput(*eng).touchMove(100);
  // Only the look step is completed here, yet tutNum has to reach 2, because the walk was marked
  // done earlier and is passed without another input.
  ASSERT_TRUE(until([&] { return tut()->tutNum == 2; }, 10));
  settle();
  EXPECT_EQ(score(), 1000);
  EXPECT_TRUE(robotShown());
}

TEST_F(TutorialTest, TheCompletionPopupsButtonStoresTheScoreInPlaceOfTheCoins) {
  struct Case {
    const char* name;
    std::optional<int> stored;
  };
  // Every case has to end at 4500, the tutorial's own score. Adding to the stored count would give
  // 127956 for the second case and would overflow for INT_MAX.
  const Case cases[] = {{"nothing stored", std::nullopt},
                        {"coins from before", 123456},
                        {"the highest count", INT_MAX},
                        {"a negative count", -70}};
  for (const Case& c : cases) {
    SetUp();
    if (c.stored) store().setInt("TotalCoins", *c.stored);
    reach(9);
    EXPECT_EQ(score(), 4500) << c.name;
    ASSERT_TRUE(shown("Tutorial/TutorialUi/TutorialComplete")) << c.name;
    // Its child 1, the button, pulses, and the cursor is free to press it.
    EXPECT_TRUE(eng->service<Tweens>().isTweening(*tut()->ConPopUp->transform().child(1)));
    EXPECT_FALSE(eng->service<UiSystem>().pointerLocked()) << c.name;
    // Reaching the last popup does not finish the tutorial; the flag and the coins are written
    // when the button is pressed.
    EXPECT_EQ(store().getInt("TutorialDone"), 0) << c.name;
    press("Tutorial/TutorialUi/TutorialComplete/Collect");
    EXPECT_EQ(store().getInt("TotalCoins"), 4500) << c.name;
    EXPECT_EQ(store().getInt("TutorialDone"), 1) << c.name;
    EXPECT_EQ(store().getInt("FirstTime"), 1) << c.name;
    // The press only asks for the main menu. The scene changes in the frames that follow, and the
    // tutorial manager goes with the old scene.
    frames(2);
    EXPECT_EQ(eng->sceneName(eng->activeSceneIndex()), scenes::kMainMenu) << c.name;
    EXPECT_EQ(Kavrex_TutorialMager::instance, nullptr) << c.name;
  }
}

TEST_F(TutorialTest, LeavingBeforeTheEndStartsAgainFromTheFirstStep) {
  reach(4);
  ScriptedInput(*eng).touchMove(30);
  frames(1);
  // reach marks the steps directly, without pad input, so the 30 moves made after it are the whole
  // count.
  ASSERT_EQ(store().getInt("TOUCH"), 30);
  // Engine and store stay the same over this reload, unlike in SetUp. A count back at 0 therefore
  // shows that starting the scene clears what the last attempt stored.
  eng->loadScene(scenes::kGameplay);
  frames(3);
  ASSERT_NE(tut(), nullptr);
  EXPECT_EQ(tut()->tutNum, 0);
  EXPECT_FALSE(tut()->stepDone(0));
  EXPECT_EQ(store().getInt("TOUCH"), 0);
  EXPECT_EQ(store().getInt("TutorialDone"), 0);
}

TEST_F(TutorialTest, EachStepSpeaksItsLine) {
  if (!content::tutorialVoice(0)) GTEST_SKIP() << "built without espeak-ng: the steps are silent";
  EXPECT_TRUE(eng->service<AudioSystem>().recorder().wasPlayed("TutorialVoice0"));
  const auto& steps = tut()->tutorials[0].tutorialEssentials;
  // Fatal, because the loop below indexes ten entries.
  ASSERT_EQ(steps.size(), 10u);
  for (int k = 0; k < 10; ++k) {
    const auto& clip = steps[k].audioClips;
    ASSERT_TRUE(clip) << k;
    EXPECT_EQ(clip, content::tutorialVoice(k)) << k;
    EXPECT_GT(clip->length, 1) << k;
    EXPECT_LT(clip->length, 12) << k;
    // The peak must lie above 0.1, which rules out a silent clip, and at most at 1, the limit of
    // the sample range.
    float loudest = 0;
    for (float v : clip->samples) loudest = std::max(loudest, std::abs(v));
    EXPECT_GT(loudest, 0.1f) << k;
    EXPECT_LE(loudest, 1) << k;
  }
  EXPECT_EQ(content::tutorialVoice(10), nullptr);
  EXPECT_EQ(content::tutorialVoice(-1), nullptr);
}

TEST_F(TutorialTest, AtTheStartTheWayBackButtonsAreHiddenAndOff) {
  for (const auto& b : tut()->Tranformationbtns) {
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->activeSelf()) << b->name;
    EXPECT_FALSE(b->getComponent<Button>()->interactable) << b->name;
  }
  // The loop above would pass on an empty list, so the count is checked as well.
  EXPECT_EQ(tut()->Tranformationbtns.size(), 3u);
  EXPECT_EQ(Kavrex_GameManger::instance->gameEssentials.ScoreTxt->text, "0/4000");
}

}  // namespace
