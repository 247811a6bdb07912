// The components before the menu, each in a small scene: the consent splash, the intro's
// scene, the plain splash, the privacy panel and the start-up optimizer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "frontend/Splash.h"
#include "frontend/ToolKit_Optimizer.h"
#include "frontend/ToolKit_Privacy_Policy.h"
#include "frontend/ToolKit_Splash.h"
#include "frontend/Toolkit_Splash.h"
#include "gameplay/SceneNames.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/storage/KeyValueBackend.h"
#include "platform/ui/Image.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

using namespace engine;

namespace {

// Builds small scenes in a new Engine, steps them by hand in frames of 1/60 second, and checks
// which objects are active, which scene is loaded and what the progress store holds. A scene test
// first installs an empty store and fills in the keys it needs, because the components act on
// stored values from their first frame on. It then registers the scene list, loads index 0 and
// measures the time until the active index changes. The table test of memory bands needs neither
// an engine nor a store.
constexpr float kFrame = 1.f / 60;

// Installs a store that lives only in memory, so no value carries over from an earlier test or
// loop pass. Call it before building a scene, and use the reference from the latest call.
ProgressStore& freshStore() {
  return ProgressStore::install(std::make_unique<MemoryKeyValueBackend>());
}

// The game's list with stand-ins at each position, so a load can be told by the scene index.
void registerList(Engine& eng, const std::function<void(Engine&)>& first) {
  // Registration order gives the index: the scene under test is 0, Second is 1, the menu 2 and
  // gameplay 3. Reordering these lines would break the checks that compare against an index.
  eng.registerScene("First", first);
  eng.registerScene("Second", [](Engine& e) { e.createObject("SecondRoot"); });
  eng.registerScene(scenes::kMainMenu, [](Engine& e) { e.createObject("MenuRoot"); });
  eng.registerScene(scenes::kGameplay, [](Engine& e) { e.createObject("GameplayRoot"); });
}

// Frames until the scene changes (or `seconds` pass); the seconds it took.
float runUntilScene(Engine& eng, int from, float seconds) {
  float t = 0;
  // The limit is tested before each frame, so the result can pass `seconds` by up to one frame. A
  // result near the limit may mean that nothing loaded, so callers check the active scene as well.
  while (eng.activeSceneIndex() == from && t < seconds) {
    eng.frame(kFrame);
    t += kFrame;
  }
  return t;
}

// Callable, so it can be passed as the first scene of registerList. The std::function made from it
// holds a copy, so wait and startFill must be set before registering; later changes to the
// original have no effect.
struct ConsentSplashScene {
  float wait = 2;
  float startFill = 0;
  void operator()(Engine& e) const {
    GameObject& root = e.createObject("Splash");
    GameObject& form = e.createObject("Form");
    GameObject& screen = e.createObject("Screen");
    // Starts hidden, so finding it active later proves that the component switched it on.
    screen.setActive(false);
    auto& bar = screen.addComponent<Image>();
    bar.setFillAmount(startFill);
    auto& s = root.addComponent<ToolKit_Splash>();
    s.consentform = &form;
    s.splashscreen = &screen;
    s.progressBar = &bar;
    s.splash_Wait_Timer = wait;
  }
};

TEST(ConsentSplashTest, ConsentStoredShowsTheSplashWhoseBarLoadsTheIntroElseTheFormStays) {
  const struct {
    const char* name;
    int concent;
    float startFill;
    bool formShown, loads;
  } cases[] = {
      {"first start", 0, 0, true, false},
      {"consent stored", 1, 0, false, true},
      {"any non-zero value counts", 7, 0, false, true},
      {"a bar already full never loads", 1, 0.995f, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshStore().setInt(progresskeys::kConcent, c.concent);
    Engine eng;
    ConsentSplashScene scene;
    scene.startFill = c.startFill;
    registerList(eng, scene);
    eng.loadSceneNow(0);
    eng.frame(kFrame);
    EXPECT_EQ(eng.find("Form")->activeSelf(), c.formShown);
    EXPECT_EQ(eng.find("Screen")->activeSelf(), !c.formShown);
    // Six seconds is three times the two-second wait, so a scene still at 0 is staying there and
    // not merely late.
    runUntilScene(eng, 0, 6);
    EXPECT_EQ(eng.activeSceneIndex(), c.loads ? 1 : 0);
  }
}

TEST(ConsentSplashTest, ABarOfTwoSecondsLoadsTheIntroRightAfterTwoSeconds) {
  freshStore().setInt(progresskeys::kConcent, 1);
  Engine eng;
  registerList(eng, ConsentSplashScene{});
  eng.loadSceneNow(0);
  // No frame has run since the load, so the whole wait is measured. The limit of 10 leaves room
  // for a late load to show up as a wrong time.
  const float took = runUntilScene(eng, 0, 10);
  EXPECT_EQ(eng.activeSceneIndex(), 1);
  EXPECT_NEAR(took, 2, 0.1f);
}

// Loads the intro and runs its first frame inside the constructor, so stored values must be set
// before a rig is made. The scene callback captures `this` and fills in the pointers, so a rig
// must stay where it was built. The tests use those pointers only while scene 0 is active.
struct IntroRig {
  Engine eng;
  GameObject* cut = nullptr;
  GameObject* skip3 = nullptr;
  GameObject* skip5 = nullptr;
  GameObject* loading = nullptr;
  Toolkit_Splash* splash = nullptr;
  IntroRig() {
    registerList(eng, [this](Engine& e) {
      GameObject& root = e.createObject("Intro");
      cut = &e.createObject("Cut");
      cut->setActive(false);
      skip3 = &e.createObject("Skip3x");
      skip5 = &e.createObject("Skip5x");
      loading = &e.createObject("Loading");
      loading->setActive(false);
      auto& bar = e.createObject("Bar").addComponent<Image>();
      bar.setFillAmount(0);
      splash = &root.addComponent<Toolkit_Splash>();
      splash->cutScene = cut;
      splash->skipBtn3x = skip3;
      splash->skipBtn5x = skip5;
      splash->loading = loading;
      splash->progressBar = &bar;
      splash->splash_Wait_Timer = 1;
    });
    eng.loadSceneNow(0);
    eng.frame(kFrame);
  }
};

TEST(IntroSceneTest, SkipIsOfferedFromTheSecondViewingAndTheFirstModeIsAlwaysOpen) {
  // Only the value 1 offers the skip. With 2 it stays hidden just as with 0, so this is no
  // "non-zero" test like the consent one.
  const struct {
    int firstTimeCutScene;
    bool skip;
  } cases[] = {{0, false}, {1, true}, {2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstTimeCutScene);
    ProgressStore& store = freshStore();
    store.setInt(progresskeys::kFirstTimeCutScene, c.firstTimeCutScene);
    IntroRig rig;
    EXPECT_TRUE(rig.cut->activeSelf());
    EXPECT_EQ(rig.skip3->activeSelf(), c.skip);
    EXPECT_FALSE(rig.skip5->activeSelf());
    // The fresh store held nothing for mode 0, so this 1 was written by the intro itself during
    // its first frame.
    EXPECT_EQ(store.getInt(progresskeys::modeUnlocked(0)), 1);
    EXPECT_EQ(store.getInt(progresskeys::kFirstTimeCutScene), c.firstTimeCutScene)
        << "only leaving the cutscene marks it seen";
  }
}

TEST(IntroSceneTest, LeavingGoesToTheTutorialUntilItIsDoneThenToTheMenu) {
  const struct {
    int tutorialDone;
    const char* next;
  } cases[] = {{0, scenes::kGameplay}, {1, scenes::kMainMenu}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.next);
    ProgressStore& store = freshStore();
    store.setInt(progresskeys::kTutorialDone, c.tutorialDone);
    IntroRig rig;
    rig.eng.frame(kFrame);
    EXPECT_EQ(rig.eng.activeSceneIndex(), 0) << "the intro waits to be told";
    // The destination follows the stored tutorial flag: 0 leads to gameplay, 1 to the menu. Timing
    // starts here, and the rig's wait of 1 second gives the expected duration.
    rig.splash->Loadscene();
    const float took = runUntilScene(rig.eng, 0, 5);
    EXPECT_NEAR(took, 1, 0.1f);
    EXPECT_EQ(rig.eng.activeSceneName(), c.next);
    // The key was not set in this test, so the 1 comes from leaving the intro.
    EXPECT_EQ(store.getInt(progresskeys::kFirstTimeCutScene), 1);
  }
}

TEST(IntroSceneTest, TheRewardedSkipWithoutAnAdvertChangesNothing) {
  freshStore();
  IntroRig rig;
  rig.splash->reward();  // no advert façade in this scene
  // Sixty frames make one second, as long as the rig's wait.
  for (int i = 0; i < 60; ++i) rig.eng.frame(kFrame);
  EXPECT_TRUE(rig.cut->activeSelf());
  EXPECT_FALSE(rig.loading->activeSelf());
  EXPECT_EQ(rig.eng.activeSceneIndex(), 0);
}

TEST(PlainSplashTest, ShowsItsScreenForEightSecondsThenOpensTheMenu) {
  freshStore();
  Engine eng;
  registerList(eng, [](Engine& e) {
    GameObject& screen = e.createObject("Screen");
    screen.setActive(false);
    // The wait is not set here, so the eight seconds checked below are the component's own
    // default.
    e.createObject("Root").addComponent<Splash>().splashScreen = &screen;
  });
  eng.loadSceneNow(0);
  eng.frame(kFrame);
  EXPECT_TRUE(eng.find("Screen")->activeSelf());
  const float took = runUntilScene(eng, 0, 20);
  EXPECT_NEAR(took, 8, 0.1f);
  EXPECT_EQ(eng.activeSceneName(), scenes::kMainMenu);
}

TEST(PrivacyPanelTest, ShownUntilAcceptedHiddenAtEveryLaterStartAndDeclineQuits) {
  // One store serves all the engines below: each Engine plays one start of the game, while the
  // store keeps what was saved between starts.
  ProgressStore& store = freshStore();
  auto start = [](Engine& eng) {
    GameObject& panel = eng.createObject("Privacy");
    auto& p = panel.addComponent<ToolKit_Privacy_Policy>();
    eng.frame(kFrame);
    return &p;
  };
  {
    Engine eng;
    ToolKit_Privacy_Policy* p = start(eng);
    EXPECT_TRUE(p->gameObject().activeSelf());
    p->ToolKit_Splash_Load_Scene("Gameplay");  // does nothing
    p->ToolKit_Splash_Privay_Policy_Accept_Btn();
    EXPECT_FALSE(p->gameObject().activeSelf());
    EXPECT_EQ(store.getInt(progresskeys::kPrivacyPolicyAccepted), 1);
  }
  for (int later = 0; later < 2; ++later) {
    Engine eng;
    EXPECT_FALSE(start(eng)->gameObject().activeSelf()) << "start " << later + 2;
  }
  // Only exactly 1 counts as accepted.
  store.setInt(progresskeys::kPrivacyPolicyAccepted, 2);
  Engine eng;
  ToolKit_Privacy_Policy* p = start(eng);
  EXPECT_TRUE(p->gameObject().activeSelf());
  // Checked before the click, so the flag seen afterwards can only come from declining.
  EXPECT_FALSE(eng.quitRequested);
  p->ToolKit_Splash_Privay_Policy_Decline_Btn();
  EXPECT_TRUE(eng.quitRequested);
}

TEST(OptimizerTest, QualityFollowsMemoryAtTheBandEdges) {
  // Each pair sits on both sides of an edge, and the upper edge belongs to the lower band: 2500 MB
  // gives level 1, 2501 gives 2.
  const struct {
    int mb, level;
  } cases[] = {{0, 0},    {1500, 0}, {1501, 1}, {2500, 1},
               {2501, 2}, {3500, 2}, {3501, 3}, {64000, 3}};
  for (const auto& c : cases)
    EXPECT_EQ(ToolKit_Optimizer::qualityForMemory(c.mb), c.level) << c.mb << " MB";
}

TEST(OptimizerTest, AfterItsWaitItFixesTheFrameRateStoresAndAppliesTheQuality) {
  ProgressStore& store = freshStore();
  store.setInt(progresskeys::kQuality, 3);  // a choice from an earlier run is overwritten
  Engine eng;
  Application& app = eng.service<Application>();
  // 2000 MB falls in the band from 1501 to 2500, so level 1 is expected. Both the store and the
  // application start at 3, which makes the change visible in each.
  app.overrideSystemMemoryMB(2000);
  app.setQualityLevel(3);
  GameObject& g = eng.createObject("Optimizer");
  // Inactive while the component is added, so waitTime is already 1 when the object is activated.
  g.setActive(false);
  g.addComponent<ToolKit_Optimizer>().waitTime = 1;
  g.setActive(true);
  EXPECT_FALSE(app.screenMaySleep()) << "the screen never sleeps, from the first moment";
  // 50 frames are about 0.83 seconds, short of the wait; the 20 after them bring the total to
  // about 1.17, past it.
  for (int i = 0; i < 50; ++i) eng.frame(kFrame);
  EXPECT_EQ(store.getInt(progresskeys::kQuality), 3) << "not before the wait";
  EXPECT_NE(app.vSyncCount(), 0);
  for (int i = 0; i < 20; ++i) eng.frame(kFrame);
  EXPECT_EQ(store.getInt(progresskeys::kQuality), 1);
  EXPECT_EQ(app.qualityLevel(), 1);
  EXPECT_TRUE(app.lastQualityChangeWasExpensive());
  EXPECT_EQ(app.targetFrameRate(), 60);
  EXPECT_EQ(app.vSyncCount(), 0);
}

}  // namespace
