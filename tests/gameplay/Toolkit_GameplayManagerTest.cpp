/*
 * Takes Toolkit_GameplayManager through the life of a level: the choice of opening (intro,
 * tutorial or objective), the level start, pausing, winning or failing, and loading the next
 * scene. The fixture installs an in-memory store and builds the sound manager, the player and the
 * gameplay manager with its panels. Progress keys have to be written before the manager is built,
 * as its start-up reads them. playLevel() chains the calls that lead to a running level, while
 * frames() and seconds() let waits and loads advance. Results are read from the store, from the
 * engine's time scale and listener volume, and from which objects are active.
 */
#include "gameplay/Toolkit_GameplayManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/Kavrex_SimplePool.h"
#include "gameplay/Kavrex_lLevelManager.h"
#include "gameplay/Pellam_PowerUp_Locking_System.h"
#include "gameplay/Toolkit_SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/KeyValueBackend.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/Kavrex_GameManger.h"
#include "progress/ModeTable.h"
#include "progress/ProgressStore.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;
constexpr int kLevels = 10;

// Asks for the current store on each call, because SetUp() and some tests install a new one and a
// kept reference would then refer to the old.
ProgressStore& store() {
  return ProgressStore::current();
}

class GameplayManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    // Some tests call SetUp() again inside a loop to give each case an empty store.
    ProgressStore::install(std::make_unique<MemoryKeyValueBackend>());
  }
  void TearDown() override { log::setQuiet(false); }

  // For objects the manager is expected to show. Those it is expected to hide are created active
  // instead, so that either change is visible in a check.
  GameObject& hidden(const std::string& name, Transform* parent = nullptr) {
    GameObject& g = eng.createObject(name, parent);
    g.setActive(false);
    return g;
  }

  // The sound manager first, so that it is set up before the gameplay manager plays music.
  void buildSound() {
    GameObject& s = eng.createObject("Sound");
    sound = &s.addComponent<Toolkit_SoundManager>();
    // Loops over the addresses of the two members, so the new sources are stored in bg and fx
    // themselves. The click and death sources stay unset.
    for (auto* src : {&bg, &fx}) {
      *src = &eng.createObject("Source", &s.transform()).addComponent<AudioSource>();
      (*src)->playOnAwake = false;
    }
    sound->SoundManager_BgSoundeSource = bg;
    sound->SoundManager_xfxSource = fx;
    sound->SoundManager_GameplayClip = AudioClip::create("Gameplay", 60);
    sound->SoundManager_MainMenuClip = AudioClip::create("MainMenu", 60);
    sound->SoundManager_LevelCompleteClip = AudioClip::create("Complete", 3);
    sound->SoundManager_LevelFailClip = AudioClip::create("Fail", 3);
  }

  // The player component with the records the manager touches.
  void buildPlayer() {
    GameObject& p = eng.createObject("Player");
    player = &p.addComponent<Kavrex_GameManger>();
    player->playerComponent.parent = &hidden("RobotRig");
    player->playerComponent.playerControls = &eng.createObject("PlayerControls");
    player->carComponent.carControls = &eng.createObject("CarControls");
    player->PublicCarControls = &eng.createObject("PublicCarControls");
    player->gameEssentials.ScoreTxt = &eng.createObject("Score").addComponent<Text>();
    player->gameEssentials.CoinAnimation = &hidden("CoinAnimation");
    lockImage = &eng.createObject("Lock").addComponent<Image>();
    GameObject& locks = eng.createObject("Locks");
    auto& lockSystem = locks.addComponent<Pellam_PowerUp_Locking_System>();
    // The only lock, so a win changes just "SliderLockedValue0" in the store.
    lockSystem.PowerBtnsLockImage.push_back(lockImage);
    player->pellam_PowerUp_Locking_System = &lockSystem;
  }

  // Reads "Mode" as it is created, so the store must be set first.
  void buildManager() {
    GameObject& m = eng.createObject("GameplayManager");
    gm = &m.addComponent<Toolkit_GameplayManager>();
    gm->gameplayManager_PausePanel = &hidden("Pause");
    gm->gameplayManager_CompletePanel = &hidden("Complete");
    gm->gameplayManager_FailPanel = &hidden("Fail");
    gm->gameplayManager_LoadingPanel = &hidden("Loading");
    gm->gameplayManager_ObjectivePanel = &hidden("Objective");
    gm->gameplayManager_GamePlayBtnPanel = &hidden("GamePlayBtns");
    gm->gameplayManager_Environment = &hidden("Environment");
    gm->Cutscene = &hidden("IntroCutscene");
    gm->Tutorial = &hidden("Tutorial");
    gm->level = &hidden("Level");
    gm->EnvironmentGamePlay = &hidden("EnvGameplay");
    gm->EnvironmentCutScne = &eng.createObject("EnvCutscene");
    gm->gameplayManager_Player = &eng.createObject("PlayerBody");
    gm->gameplayManager_GameCompleteCoinText = &eng.createObject("CoinText").addComponent<Text>();
    gm->mainMenuManager_LoadingText = &eng.createObject("LoadingText").addComponent<Text>();
    gm->mainMenuManager_Loadingimage = &eng.createObject("LoadingBar").addComponent<Image>();
    gm->levlNUM = &eng.createObject("LevelNum").addComponent<Text>();
    // Levels, cutscenes and spawn points are parallel lists that share the level index, so each
    // pass has to add one entry to all three.
    for (int i = 0; i < kLevels; ++i) {
      GameObject& lvl = hidden("Level" + std::to_string(i));
      // Left at its defaults, whose totalScore of 2200 later appears as the score target.
      lvl.addComponent<Kavrex_lLevelManager>();
      gm->gameplayManager_Levels.push_back(&lvl);
      gm->gameplayManager_LevelsCutscene.push_back(&hidden("LevelCut" + std::to_string(i)));
      GameObject& sp = eng.createObject("Spawn" + std::to_string(i));
      // The pose follows from the index: level 2 places the player at (2, 0, 5) turned by 20
      // degrees.
      sp.transform().setPosition({float(i), 0, 5});
      sp.transform().setEulerAngles({0, 10.f * i, 0});
      gm->gameplayManager_PlayerSpawnPoints.push_back(&sp.transform());
    }
  }

  void build() {
    buildSound();
    buildPlayer();
    buildManager();
  }

  // A level that has been started, playing.
  void playLevel(int mode, int index) {
    // The first two keys skip the intro and the tutorial; the other two choose the mode and the
    // level. All four are needed before build().
    store().setInt("FirstTime", 1);
    store().setInt("TutorialDone", 1);
    store().setInt("Mode", mode);
    // The level is kept per mode, for example under "SelectedLevelCarMode" for mode 1.
    store().setInt("SelectedLevel" + std::string(ModeTable::name(mode)), index);
    build();
    eng.frame(kFrame);
    // Needed before the level can run, because the objective panel has stopped game time.
    // levelStart() is then called directly, without playing the cutscene through.
    gm->ObjectiveOkBtn();
    gm->levelStart();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) eng.frame(kFrame);
  }
  // Adding 0.5 rounds to the nearest frame. 2.1f * 60 lies slightly below 126 and would otherwise
  // be cut to 125 frames.
  void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }

  Engine eng;
  Toolkit_SoundManager* sound = nullptr;
  AudioSource* bg = nullptr;
  AudioSource* fx = nullptr;
  Kavrex_GameManger* player = nullptr;
  Image* lockImage = nullptr;
  Toolkit_GameplayManager* gm = nullptr;
};

TEST_F(GameplayManagerTest, StartUpNamesTheStoredModeOnlyWhenItIsInRange) {
  struct Case {
    int mode;
    const char* name;
  };
  // The valid range 0 to 3 is covered in full, together with the nearest value outside it on each
  // side.
  for (Case c : {Case{0, "CarrerMode"}, Case{1, "CarMode"}, Case{2, "DinoMode"},
                 Case{3, "BikeMode"}, Case{4, ""}, Case{-1, ""}}) {
    store().setInt("Mode", c.mode);
    // Managers of earlier cases stay alive, so this also shows that the newest one takes over
    // Instance.
    GameObject& m = eng.createObject("Manager");
    auto& manager = m.addComponent<Toolkit_GameplayManager>();
    EXPECT_EQ(Toolkit_GameplayManager::Instance, &manager);
    EXPECT_EQ(manager.selectedModeName, c.name) << "Mode " << c.mode;
  }
}

TEST_F(GameplayManagerTest, InstanceIsClearedWhenTheManagerGoes) {
  build();
  eng.destroy(gm->gameObject());
  eng.frame(kFrame);
  EXPECT_EQ(Toolkit_GameplayManager::Instance, nullptr);
}

TEST_F(GameplayManagerTest, FirstVisitPlaysTheIntroCutsceneAndWaitsForIt) {
  // Nothing has been stored: it is the absent "FirstTime" that makes this a first visit.
  build();
  eng.frame(kFrame);
  EXPECT_TRUE(gm->Cutscene->activeSelf());
  EXPECT_FALSE(gm->gameplayManager_ObjectivePanel->activeSelf());
  EXPECT_FALSE(gm->Tutorial->activeSelf());
  // Game time keeps running behind the cutscene, unlike behind the objective panel, which stops
  // it.
  EXPECT_EQ(eng.timeScale(), 1);
  EXPECT_EQ(bg->clip, sound->SoundManager_GameplayClip);
  EXPECT_FLOAT_EQ(bg->volume, 0.3f);
}

TEST_F(GameplayManagerTest, WithoutTheTutorialDoneTheTutorialTakesOver) {
  // Gets past the intro, while the missing "TutorialDone" still holds back the objective.
  store().setInt("FirstTime", 1);
  build();
  eng.frame(kFrame);
  EXPECT_TRUE(gm->Tutorial->activeSelf());
  EXPECT_TRUE(gm->EnvironmentCutScne->activeSelf());
  EXPECT_FALSE(gm->EnvironmentGamePlay->activeSelf());
  EXPECT_FALSE(gm->gameplayManager_ObjectivePanel->activeSelf());
  EXPECT_FALSE(gm->Cutscene->activeSelf());
  EXPECT_EQ(eng.timeScale(), 1);
}

TEST_F(GameplayManagerTest, ObjectiveWaitsPausedAndSilentOnTheStoredLevel) {
  struct Case {
    bool stored;
    int value;
    int expected;
  };
  // An absent "SelectedLevel" + mode plays the second level.
  for (Case c : {Case{false, 0, 1}, Case{true, 0, 0}, Case{true, 7, 7}}) {
    SetUp();
    store().setInt("FirstTime", 1);
    store().setInt("TutorialDone", 1);
    store().setInt("Mode", 2);
    if (c.stored) store().setInt("SelectedLevelDinoMode", c.value);
    store().setInt("SelectedLevelCarMode", 5);  // another mode's choice is not read
    // All cases share one engine, and the previous one left it paused and silent; without this
    // reset the checks below could pass on old values.
    eng.setTimeScale(1);
    eng.setListenerVolume(1);
    GameObject& m = eng.createObject("Manager");
    auto& manager = m.addComponent<Toolkit_GameplayManager>();
    // The opening is chosen in the first frame, so the fields may still be filled in after the
    // component was created.
    manager.gameplayManager_ObjectivePanel = &hidden("Objective");
    manager.EnvironmentGamePlay = &hidden("EnvGameplay");
    manager.EnvironmentCutScne = &eng.createObject("EnvCutscene");
    eng.frame(kFrame);
    EXPECT_EQ(manager.gameplayManager_SelectedLevel, c.expected);
    EXPECT_TRUE(manager.gameplayManager_ObjectivePanel->activeSelf());
    EXPECT_TRUE(manager.EnvironmentGamePlay->activeSelf());
    EXPECT_FALSE(manager.EnvironmentCutScne->activeSelf());
    EXPECT_EQ(eng.timeScale(), 0);
    EXPECT_EQ(eng.listenerVolume(), 0);
    // Removed together with its frame, so that the next case starts without an older manager.
    eng.destroy(m);
    eng.frame(kFrame);
  }
}

TEST_F(GameplayManagerTest, ObjectiveOkResumesAndPlaysTheChosenLevelsCutscene) {
  store().setInt("FirstTime", 1);
  store().setInt("TutorialDone", 1);
  store().setInt("Mode", 1);
  store().setInt("SelectedLevelCarMode", 4);
  build();
  eng.frame(kFrame);
  gm->ObjectiveOkBtn();
  EXPECT_EQ(eng.timeScale(), 1);
  EXPECT_EQ(eng.listenerVolume(), 1);
  EXPECT_FALSE(gm->gameplayManager_ObjectivePanel->activeSelf());
  EXPECT_TRUE(gm->gameplayManager_GamePlayBtnPanel->activeSelf());
  for (int i = 0; i < kLevels; ++i)
    EXPECT_EQ(gm->gameplayManager_LevelsCutscene[i]->activeSelf(), i == 4) << i;
}

TEST_F(GameplayManagerTest, LevelStartShowsTheLevelAndPlacesThePlayer) {
  playLevel(0, 2);
  EXPECT_TRUE(gm->level->activeSelf());
  // Players see levels counted from 1, so index 2 reads "3".
  EXPECT_EQ(gm->levlNUM->text, "3");
  for (int i = 0; i < kLevels; ++i)
    EXPECT_EQ(gm->gameplayManager_Levels[i]->activeSelf(), i == 2) << i;
  EXPECT_EQ(gm->levelmanager.get(),
            gm->gameplayManager_Levels[2]->getComponent<Kavrex_lLevelManager>());
  Transform& body = gm->gameplayManager_Player->transform();
  EXPECT_TRUE(approx(body.position(), Vec3{2, 0, 5}));
  EXPECT_TRUE(approx(body.rotation(), Quat::euler(0, 20, 0)));
  EXPECT_TRUE(gm->gameplayManager_Environment->activeSelf());
  EXPECT_TRUE(player->playerComponent.parent->activeSelf());
  EXPECT_EQ(player->gameEssentials.ScoreTxt->text, "0/2200");
}

TEST_F(GameplayManagerTest, LevelStartSetsTheFormOfTheMode) {
  struct Case {
    int mode;
    int form;  // expected Controler; 9 = unchanged
    bool aim;
    int vehicleId;
    bool transforms;
  };
  // Mode 6 is outside the table and must leave form, aim and vehicle id as they were.
  for (Case c : {Case{0, 1, true, 7, false}, Case{1, 2, false, 0, true},
                 Case{2, 3, false, 7, true},  // the dinosaur keeps the last vehicle id
                 Case{3, 4, false, 1, true}, Case{6, 9, true, 7, false}}) {
    SetUp();
    store().setInt("Mode", c.mode);
    GameObject& p = eng.createObject("Player");
    auto& pl = p.addComponent<Kavrex_GameManger>();
    // 9 is none of the forms the modes select, so an untouched value can be recognised.
    pl.Controler = static_cast<Controler>(9);
    // Aim and vehicle id also start from values that a vehicle mode has to change: the car sets
    // the id to 0 and the bike sets it to 1.
    pl.aim = true;
    pl.carComponent.VehicleId = 7;
    // Every change of form takes the foot controls away at once.
    GameObject& foot = eng.createObject("FootControls");
    pl.playerComponent.playerControls = &foot;
    GameObject& m = eng.createObject("Manager");
    auto& manager = m.addComponent<Toolkit_GameplayManager>();
    manager.levelStart();
    EXPECT_EQ(static_cast<int>(pl.Controler), c.form) << "Mode " << c.mode;
    EXPECT_EQ(pl.aim, c.aim) << "Mode " << c.mode;
    EXPECT_EQ(pl.carComponent.VehicleId, c.vehicleId) << "Mode " << c.mode;
    // The foot controls start active and must disappear exactly in the modes that change the form.
    EXPECT_EQ(!foot.activeSelf(), c.transforms) << "Mode " << c.mode;
    // Player, controls and manager all go before the next case builds its own, and the frame lets
    // the removal take effect.
    eng.destroy(p);
    eng.destroy(foot);
    eng.destroy(m);
    eng.frame(kFrame);
  }
}

TEST_F(GameplayManagerTest, ALevelIndexWithoutSceneEntriesIsReportedAndSkipped) {
  // Starts a valid level first, so that a level manager is already set and the check for an empty
  // one below means something.
  playLevel(0, 0);
  LogCapture logs;
  // One past the last index, as the lists hold entries 0 to 9.
  gm->gameplayManager_SelectedLevel = kLevels;
  gm->ObjectiveOkBtn();
  gm->levelStart();
  EXPECT_TRUE(logs.contains(LogLevel::Error, "gameplayManager_Levels"));
  EXPECT_TRUE(logs.contains(LogLevel::Error, "gameplayManager_LevelsCutscene"));
  // The manager of level 0 must be dropped, not kept as if it belonged to the missing level.
  EXPECT_FALSE(gm->levelmanager);
  // Without a level manager the score shows the fallback target.
  EXPECT_EQ(player->gameEssentials.ScoreTxt->text, "0/3500");
}

TEST_F(GameplayManagerTest, CompletionWaitsTwoGameSecondsAndStandsStillWhilePaused) {
  playLevel(0, 0);
  gm->LevelComp_Fail(true);
  // Game time adds up to 1.5 s here, 1.9 s after the resume and the next wait, and 2.1 s at the
  // end, so the two seconds fall between the last two checks.
  seconds(1.5f);
  gm->Pause();
  EXPECT_EQ(eng.timeScale(), 0);
  EXPECT_EQ(eng.listenerVolume(), 0);
  EXPECT_TRUE(gm->gameplayManager_PausePanel->activeSelf());
  // Far longer than the remaining half second, so a wait that ignored the pause would show the
  // panel.
  seconds(10);
  EXPECT_FALSE(gm->gameplayManager_CompletePanel->activeSelf());
  gm->Resume();
  EXPECT_EQ(eng.timeScale(), 1);
  EXPECT_EQ(eng.listenerVolume(), 1);
  EXPECT_FALSE(gm->gameplayManager_PausePanel->activeSelf());
  seconds(0.4f);
  EXPECT_FALSE(gm->gameplayManager_CompletePanel->activeSelf());
  seconds(0.2f);
  EXPECT_TRUE(gm->gameplayManager_CompletePanel->activeSelf());
  EXPECT_FALSE(gm->gameplayManager_FailPanel->activeSelf());
}

TEST_F(GameplayManagerTest, LevelCompletePaysTheScoreAndUnlocksByTheRules) {
  struct Case {
    int mode;
    int index;
    int unlocked;  // stored "TotalLevelUnlocked" + mode
    int unlockedAfter;
    int modesAfter;  // "TotalModesUnlocked" ("modeLevels" starts at 0)
  };
  // The index counts from 0 but the unlocked value is a number of levels, so index 3 with 4
  // unlocked is the newest level, while index 1 with 4 is a replay.
  for (Case c : {
           Case{0, 3, 4, 5, 2},  // highest unlocked fourth level: next level and next mode
           Case{0, 1, 4, 4, 1},  // a replay unlocks nothing
           Case{1, 3, 4, 5, 1},  // not the head of the chain: no mode
           Case{0, 9, 10, 11, 2},
       }) {
    SetUp();
    const std::string mode(ModeTable::name(c.mode));
    store().setInt("TotalLevelUnlocked" + mode, c.unlocked);
    store().setInt("TotalCoins", 250);
    playLevel(c.mode, c.index);
    player->gameEssentials.currentScore = 1200;
    gm->LevelComplete();
    const std::string at = mode + " level " + std::to_string(c.index);
    // The 250 stored before plus the score of 1200.
    EXPECT_EQ(store().getInt("TotalCoins"), 1450) << at;
    EXPECT_EQ(store().getInt("TotalLevelUnlocked" + mode), c.unlockedAfter) << at;
    // The key carries the index of the next level and must appear exactly when the unlocked number
    // went up.
    EXPECT_EQ(store().hasKey("SelectedLvl" + mode + std::to_string(c.index + 1)),
              c.unlockedAfter > c.unlocked)
        << at;
    // The default of 1 stands for a key that was never written, which is the result when no mode
    // is unlocked.
    EXPECT_EQ(store().getInt("TotalModesUnlocked", 1), c.modesAfter) << at;
    EXPECT_TRUE(gm->gameplayManager_CompletePanel->activeSelf()) << at;
    EXPECT_EQ(gm->gameplayManager_GameCompleteCoinText->text, "1200") << at;
    EXPECT_EQ(eng.timeScale(), 0) << at;
    EXPECT_EQ(eng.listenerVolume(), 0) << at;
    EXPECT_FALSE(player->carComponent.carControls->activeSelf()) << at;
    EXPECT_FALSE(player->playerComponent.playerControls->activeSelf()) << at;
    EXPECT_FALSE(player->PublicCarControls->activeSelf()) << at;
    // The win takes half off the one lock, which started at 1.
    EXPECT_FLOAT_EQ(lockImage->fillAmount(), 0.5f) << at;
    EXPECT_EQ(fx->clip, sound->SoundManager_LevelCompleteClip) << at;
    EXPECT_FLOAT_EQ(fx->volume, 1.f) << at;
    TearDown();
    // Walks over a copy of the root list, since destroying objects may change the engine's own
    // list during the loop.
    for (Transform* r : std::vector<Transform*>(eng.roots())) eng.destroy(r->gameObject());
    eng.frame(kFrame);
  }
}

// The win is one commit, so it reaches the file whole or not at all; and coins stop at the top.
TEST_F(GameplayManagerTest, LevelCompleteSavesTheWholeWinInOneCommitAndCoinsDoNotWrap) {
  // The store takes ownership. The raw pointer is kept to count commits and cause failures, and is
  // valid only while this store stays installed.
  auto* backend = new MemoryKeyValueBackend;
  ProgressStore::install(std::unique_ptr<KeyValueBackend>(backend));
  // 47 below the largest 32-bit int, so adding the score of 550 would overflow; the total has to
  // stop at 2147483647.
  store().setInt("TotalCoins", 2147483600);
  playLevel(0, 0);
  player->gameEssentials.currentScore = 550;
  // Taken after playLevel(), whose own writes to the store would otherwise be counted too.
  const int commitsBefore = backend->commits();
  gm->LevelComplete();
  EXPECT_EQ(backend->commits(), commitsBefore + 1);
  // A reference to the backend's contents, so the checks further down see later commits without
  // asking again.
  const auto& saved = backend->contents();
  EXPECT_EQ(saved.at("TotalCoins"), StoredValue::ofInt(2147483647));
  // Nothing was stored for this mode, which counts as one unlocked level; winning level 0 makes it
  // two.
  EXPECT_EQ(saved.at("TotalLevelUnlockedCarrerMode"), StoredValue::ofInt(2));
  EXPECT_EQ(saved.at("SelectedLvlCarrerMode1"), StoredValue::ofInt(1));
  EXPECT_EQ(saved.at("SliderLockedValue0"), StoredValue::ofFloat(0.5f));
  EXPECT_TRUE(store().allSaved());

  // A disk that fails at the next win keeps it in memory and saves it with the next write.
  backend->setFailWrites(true);
  gm->LevelComplete();
  // Memory has moved on from 0.5 to 0 while the backend, two lines below, still holds 0.5.
  EXPECT_FLOAT_EQ(store().getFloat("SliderLockedValue0"), 0.f);
  EXPECT_EQ(store().getInt("TotalCoins"), 2147483647);
  EXPECT_EQ(saved.at("SliderLockedValue0"), StoredValue::ofFloat(0.5f));
  EXPECT_FALSE(store().allSaved());
  backend->setFailWrites(false);
  // An unrelated key: any successful write must carry the values left over from the failed one.
  store().setInt("RoboId", 0);
  EXPECT_EQ(saved.at("SliderLockedValue0"), StoredValue::ofFloat(0.f));
  EXPECT_TRUE(store().allSaved());
}

TEST_F(GameplayManagerTest, LevelFailShowsTheFailPanelAndPaysNothing) {
  store().setInt("TotalCoins", 40);
  playLevel(1, 2);
  // A score that would be paid on a win, so the unchanged 40 coins below mean something.
  player->gameEssentials.currentScore = 900;
  gm->LevelComp_Fail(false);
  // The fail path is given the same wait as completion, which 2.1 s just passes.
  seconds(2.1f);
  EXPECT_TRUE(gm->gameplayManager_FailPanel->activeSelf());
  EXPECT_FALSE(gm->gameplayManager_CompletePanel->activeSelf());
  EXPECT_EQ(eng.timeScale(), 0);
  EXPECT_EQ(eng.listenerVolume(), 0);
  EXPECT_FALSE(player->carComponent.carControls->activeSelf());
  EXPECT_FALSE(player->playerComponent.playerControls->activeSelf());
  EXPECT_EQ(fx->clip, sound->SoundManager_LevelFailClip);
  EXPECT_EQ(store().getInt("TotalCoins"), 40);
  // This is the key a win at index 2 would have written for the next level.
  EXPECT_FALSE(store().hasKey("SelectedLvlCarMode3"));
}

class GameplaySceneLoadTest : public GameplayManagerTest {
 protected:
  void SetUp() override {
    GameplayManagerTest::SetUp();
    // Both scenes the manager's buttons lead to have to be registered, otherwise their loads would
    // be refused.
    for (const char* name : {"Gameplay", "Toolkit_MainMenu"})
      eng.registerScene(name, [name](Engine& e) { e.createObject(std::string(name) + "Root"); });
  }
  // Frames until the pending load has switched scenes.
  void finishLoad() { frames(eng.asyncLoadFrames + 1); }
};

TEST_F(GameplaySceneLoadTest, NextLoadsTheNextLevelOrTheMenuAfterTheLast) {
  struct Case {
    bool stored;
    int before;
    int after;
    const char* scene;
  };
  // Index 9 is the last level. Finishing it still stores 10, and the menu is loaded instead. With
  // nothing stored, Next() ends up at 1.
  for (Case c : {Case{true, 8, 9, "Gameplay"}, Case{true, 9, 10, "Toolkit_MainMenu"},
                 Case{false, 0, 1, "Gameplay"}}) {
    ProgressStore::install(std::make_unique<MemoryKeyValueBackend>());
    if (c.stored) store().setInt("SelectedLevelBikeMode", c.before);
    store().setInt("Mode", 3);
    buildManager();
    eng.setTimeScale(0);  // the complete panel stops the game
    gm->Next();
    // Time must already be running here, before the load ends, or the new scene would begin
    // frozen.
    EXPECT_EQ(eng.timeScale(), 1);
    EXPECT_TRUE(gm->gameplayManager_LoadingPanel->activeSelf());
    // Read before finishLoad(), so the choice is known to be stored by the time the next scene
    // starts.
    EXPECT_EQ(store().getInt("SelectedLevelBikeMode"), c.after);
    finishLoad();
    EXPECT_EQ(eng.activeSceneName(), c.scene) << "after level " << c.before;
  }
}

TEST_F(GameplaySceneLoadTest, LoadingTextShowsWholePercentagesEveryFrame) {
  buildManager();
  gm->Restart();
  // Read before any frame has run: Restart() must show "0%" at once.
  std::vector<std::string> texts{gm->mainMenuManager_LoadingText->text};
  std::vector<float> fills{gm->mainMenuManager_Loadingimage->fillAmount()};
  // The scene switch destroys the manager, which turns this Ref false and ends the loop before its
  // texts are touched again. The limit of 40 only keeps a load that never finishes from hanging
  // the test.
  Ref<Toolkit_GameplayManager> alive(gm);
  for (int i = 0; i < 40 && alive; ++i) {
    eng.frame(kFrame);
    if (!alive) break;
    texts.push_back(gm->mainMenuManager_LoadingText->text);
    fills.push_back(gm->mainMenuManager_Loadingimage->fillAmount());
  }
  std::vector<std::string> expected;
  // Gives "0%" to "95%" in steps of 5, twenty texts. "100%" is not among them, because by then the
  // scene has been switched.
  for (int p = 0; p < 100; p += 5) expected.push_back(std::to_string(p) + "%");
  EXPECT_EQ(texts, expected);
  ASSERT_GT(fills.size(), 9u);
  // Entry 0 was taken before the first frame, so entry 9 is nine steps of 5 percent.
  EXPECT_NEAR(fills[9], 0.45f, 1e-5f);
  EXPECT_EQ(eng.activeSceneName(), "Gameplay");
}

TEST_F(GameplaySceneLoadTest, HomeAndRetryLeaveAPausedGame) {
  for (bool home : {true, false}) {
    buildManager();
    eng.setTimeScale(0);
    if (home)
      gm->Home();
    else
      gm->retry();
    // Checked before the load finishes, because leaving a paused game has to restore time
    // immediately.
    EXPECT_EQ(eng.timeScale(), 1);
    finishLoad();
    EXPECT_EQ(eng.activeSceneName(), home ? "Toolkit_MainMenu" : "Gameplay");
  }
}

TEST_F(GameplaySceneLoadTest, AnUnknownSceneDoesNotLeaveTheLoadingPanelUp) {
  buildManager();
  LogCapture logs;
  // Started directly, as the buttons lead only to scenes the fixture has registered.
  gm->startCoroutine(gm->LoadScene("Nowhere"));
  frames(3);
  EXPECT_FALSE(gm->gameplayManager_LoadingPanel->activeSelf());
  EXPECT_TRUE(logs.contains(LogLevel::Error, "Nowhere"));
  // With no switch, the running scene and its manager must stay in place.
  EXPECT_EQ(Toolkit_GameplayManager::Instance, gm);
}

TEST_F(GameplayManagerTest, CoinAnimationShowsAPooledCopyForOneSecond) {
  build();
  // Recognises a pooled object by its PoolMember component and returns the first one among the
  // scene's root objects, or null if there is none yet.
  auto pooledCopy = [&]() -> GameObject* {
    for (Transform* r : eng.roots())
      if (r->gameObject().getComponent<Kavrex_SimplePool::PoolMember>()) return &r->gameObject();
    return nullptr;
  };
  gm->AddScoreAim();
  GameObject* coin = player->gameEssentials.CoinAnimation.get();
  // Nothing may show after 0.6 s and both objects must show after 0.8 s, so the delay ends between
  // these checks.
  seconds(0.6f);
  EXPECT_FALSE(coin->activeSelf());
  EXPECT_EQ(pooledCopy(), nullptr);
  seconds(0.2f);
  EXPECT_TRUE(coin->activeSelf());
  GameObject* copy = pooledCopy();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->activeSelf());
  EXPECT_TRUE(approx(copy->transform().position(), coin->transform().position()));
  // The copy appeared at 0.8 s at the latest, so its one second is over at 1.8 s. The original
  // animation object is not returned to a pool and stays visible.
  seconds(1.f);
  EXPECT_FALSE(copy->activeSelf());  // back in the pool
  EXPECT_TRUE(coin->activeSelf());
}

}  // namespace
