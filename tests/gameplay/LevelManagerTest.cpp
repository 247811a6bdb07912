/*
 * Drives Kavrex_lLevelManager through a real Engine, frame by frame, and checks its enemy waves,
 * its replacements, the kill counter text and the short layer change of the environment. The
 * fixture publishes two inactive managers through their static pointers and builds the level
 * inactive, so a test can still change quotas before show() activates it and runs one frame. After
 * that kill() plays the part of a soldier's death and advance() moves time on in steps of 1/60 s.
 * Results are read from the level's public counters and from the objects found under the spawn
 * points.
 */
#include "gameplay/Kavrex_lLevelManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gameplay/Toolkit_GameplayManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "player/Kavrex_GameManger.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;

// A level with its spawn points and enemy templates, the player record's kill counter and
// environment, and the gameplay manager's objective text. The two managers stay inactive: only
// their fields are read.
class LevelManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    GameObject& gm = eng.createObject("GameplayManager");
    gm.setActive(false);
    gameplay = &gm.addComponent<Toolkit_GameplayManager>();
    gameplay->objectiveText = &eng.createObject("Objective").addComponent<Text>();
    // Assigned by hand rather than left to the component's own start-up, because the object was
    // switched off before the component was added.
    Toolkit_GameplayManager::Instance = gameplay;

    GameObject& pm = eng.createObject("Player");
    pm.setActive(false);
    player = &pm.addComponent<Kavrex_GameManger>();
    killCounter = &eng.createObject("KillCounter").addComponent<Text>();
    player->gameEssentials.KillCounter = killCounter;
    env = &eng.createObject("Environment");
    GameObject& block = eng.createObject("Block", &env->transform());
    // Sits two levels below the environment, inactive and on a layer of its own, so the layer
    // tests show whether the flip reaches deep and hidden objects and whether the way back leads
    // to 0 or to the old 5.
    GameObject& hidden = eng.createObject("HiddenProp", &block.transform());
    hidden.setActive(false);
    hidden.layer = 5;
    envTree = {env, &block, &hidden};
    player->gameEssentials.enviorment = env;
    Kavrex_GameManger::instance = player;

    levelObject = &eng.createObject("Level1");
    // Switched off before the component is added, so no wave comes before show() and tests can
    // still overwrite StartingEnemies, maxEnemies or the lists.
    levelObject->setActive(false);
    level = &levelObject->addComponent<Kavrex_lLevelManager>();
    level->Objective = "Kill 12 soldiers";
    level->StartingEnemies = 3;
    level->maxEnemies = 12;
    for (int i = 0; i < 4; ++i) {
      GameObject& p = eng.createObject("Spawn" + std::to_string(i), &levelObject->transform());
      // Each point has its own pose, for example i = 2 stands at (20, 0, 5) turned by 60 degrees,
      // so a clone placed at the wrong point is noticed.
      p.transform().setPosition({10.f * i, 0, 5});
      p.transform().setEulerAngles({0, 30.f * i, 0});
      // The fixture keeps its own list, so enemies() still works after a test has emptied
      // level->Spawnpoints.
      spawnPoints.push_back(&p.transform());
      level->Spawnpoints.push_back(&p.transform());
    }
    for (const char* name : {"Rifleman", "Sniper"}) {
      GameObject& t = eng.createObject(name);
      t.setActive(false);
      templates.push_back(&t);
      level->enemyPrefab.push_back(&t);
    }
  }
  void TearDown() override {
    // The static pointers outlive eng, which is destroyed after TearDown, so they are cleared
    // while their targets still exist.
    Toolkit_GameplayManager::Instance = nullptr;
    Kavrex_GameManger::instance = nullptr;
    log::setQuiet(false);
  }

  // Can be called again after the level was hidden; each activation brings a new wave on top of
  // the old counters.
  void show() {
    levelObject->setActive(true);
    eng.frame(kFrame);
  }
  // The margin of 1e-4 absorbs rounding in the summed steps: without it, advance(0.5f) could run a
  // 31st frame when 30 steps add up to slightly less than 0.5. The seconds count frames, not game
  // time, so with a time scale of 0 the frames still run while the game stands still.
  void advance(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) eng.frame(kFrame);
  }
  // What a soldier's death handling does to the level.
  void kill() {
    // Both counters change before checkStatus(), because the text must already include this kill:
    // the first one reads "1/12", not "0/12".
    level->currentliveenemies -= 1;
    level->DeadEnemies += 1;
    level->checkStatus();
  }
  // Counts real objects instead of trusting the level's counters. A killed enemy stays in the
  // result, since kill() changes only numbers.
  std::vector<GameObject*> enemies() const {
    std::vector<GameObject*> out;
    for (Transform* p : spawnPoints)
      for (Transform* c : p->children()) out.push_back(&c->gameObject());
    return out;
  }
  std::vector<int> layers() const {
    std::vector<int> out;
    for (GameObject* g : envTree) out.push_back(g->layer);
    return out;
  }

  // Owns the objects that the raw pointers below refer to; they are valid only until their object
  // is destroyed.
  Engine eng;
  Toolkit_GameplayManager* gameplay = nullptr;
  Kavrex_GameManger* player = nullptr;
  Text* killCounter = nullptr;
  GameObject* env = nullptr;
  std::vector<GameObject*> envTree;
  GameObject* levelObject = nullptr;
  Kavrex_lLevelManager* level = nullptr;
  std::vector<Transform*> spawnPoints;
  std::vector<GameObject*> templates;
};

TEST_F(LevelManagerTest, ShowingTheLevelWritesTheObjectiveCounterAndFirstWave) {
  EXPECT_EQ(level->totalScore, 2200);
  const size_t objectsBefore = eng.objectCount();
  show();
  EXPECT_EQ(gameplay->objectiveText->text, "Kill 12 soldiers");
  EXPECT_EQ(killCounter->text, "0/12");
  EXPECT_EQ(level->totalenemiesSpawned, 3);
  EXPECT_EQ(level->currentliveenemies, 3);
  EXPECT_EQ(level->DeadEnemies, 0);
  // New objects, shown, at their spawn point's pose and parented to it.
  ASSERT_EQ(enemies().size(), 3u);
  EXPECT_EQ(eng.objectCount(), objectsBefore + 3);
  for (GameObject* e : enemies()) {
    EXPECT_TRUE(e->activeInHierarchy());
    const Transform& point = *e->transform().parent();
    EXPECT_NEAR(distance(e->transform().position(), point.position()), 0, 1e-4f);
    EXPECT_NEAR(e->transform().eulerAngles().y, point.eulerAngles().y, 1e-3f);
    EXPECT_TRUE(e->name == "Rifleman(Clone)" || e->name == "Sniper(Clone)") << e->name;
  }
  for (GameObject* t : templates) EXPECT_FALSE(t->activeSelf());
}

// The expected first wave is the smaller of starting and max: 7 wanted with a quota of 3 gives 3.
struct CapCase {
  const char* name;
  int starting;
  int max;
  int spawned;
  const char* counter;
};

class LevelManagerCapTest : public LevelManagerTest,
                            public ::testing::WithParamInterface<CapCase> {};

TEST_P(LevelManagerCapTest, FirstWaveNeverExceedsTheQuota) {
  const CapCase& c = GetParam();
  // SetUp() has already stored 3 and 12; replacing them works because the level has not been shown
  // yet.
  level->StartingEnemies = c.starting;
  level->maxEnemies = c.max;
  show();
  EXPECT_EQ(level->totalenemiesSpawned, c.spawned);
  EXPECT_EQ(level->currentliveenemies, c.spawned);
  EXPECT_EQ(static_cast<int>(enemies().size()), c.spawned);
  EXPECT_EQ(killCounter->text, c.counter);
  // Direct calls respect the cap too.
  for (int i = 0; i < 3; ++i) level->spawnemeny();
  // Three extra calls are just enough to bring the case with 2 of 5 up to 5. The other cases were
  // full after the first wave and have to stay there.
  EXPECT_EQ(static_cast<int>(enemies().size()), c.max);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelManagerCapTest,
                         ::testing::Values(CapCase{"WaveBelowQuota", 2, 5, 2, "0/5"},
                                           CapCase{"WaveLargerThanQuota", 7, 3, 3, "0/3"},
                                           CapCase{"WaveEqualsQuota", 4, 4, 4, "0/4"},
                                           CapCase{"NoQuota", 3, 0, 0, "0/0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelManagerTest, EachKillBringsOneReplacementOneSecondLater) {
  show();
  kill();
  EXPECT_EQ(killCounter->text, "1/12");
  // Checks at 0.9 s and 1.1 s bracket the delay of one second without depending on the exact
  // frame.
  advance(0.9f);
  EXPECT_EQ(level->totalenemiesSpawned, 3);
  advance(0.2f);
  EXPECT_EQ(level->totalenemiesSpawned, 4);
  EXPECT_EQ(level->currentliveenemies, 3);  // the wave's size again
  EXPECT_EQ(enemies().size(), 4u);          // dead bodies are the soldier's own business
}

TEST_F(LevelManagerTest, KillsWithinOneSecondEachBringTheirOwnReplacement) {
  show();
  kill();
  advance(0.5f);
  kill();
  EXPECT_EQ(killCounter->text, "2/12");
  advance(0.6f);  // 1.1 s after the first kill, 0.6 s after the second
  EXPECT_EQ(level->totalenemiesSpawned, 4);
  // Now 1.6 s after the first kill and 1.1 s after the second. A single timer restarted by each
  // kill would have brought one enemy, not two.
  advance(0.5f);
  EXPECT_EQ(level->totalenemiesSpawned, 5);
  EXPECT_EQ(level->currentliveenemies, 3);
}

TEST_F(LevelManagerTest, ReplacementsWaitInGameTime) {
  show();
  kill();
  eng.setTimeScale(0);
  advance(3);
  EXPECT_EQ(level->totalenemiesSpawned, 3);
  eng.setTimeScale(1);
  // The frozen 3 s count for nothing, so the wait needs its full second from here.
  advance(1.1f);
  EXPECT_EQ(level->totalenemiesSpawned, 4);
}

TEST_F(LevelManagerTest, QuotaStopsReplacementsAndTheLastKillBringsNone) {
  // A wave of 2 with a quota of 3 leaves room for exactly one replacement.
  level->StartingEnemies = 2;
  level->maxEnemies = 3;
  show();
  kill();
  advance(1.1f);
  EXPECT_EQ(level->totalenemiesSpawned, 3);  // cap reached
  kill();
  advance(1.1f);
  EXPECT_EQ(level->totalenemiesSpawned, 3);  // replacement asked for, cap refuses
  kill();
  EXPECT_EQ(killCounter->text, "3/3");
  EXPECT_EQ(level->currentliveenemies, 0);
  kill();  // a stray report after the quota
  // Well beyond the delay, so a spawn caused by the stray kill would have happened by now.
  advance(2);
  EXPECT_EQ(level->totalenemiesSpawned, 3);
  EXPECT_EQ(killCounter->text, "4/3");
  EXPECT_EQ(enemies().size(), 3u);
}

TEST_F(LevelManagerTest, MissingKillCounterOrPlayerIsSkipped) {
  show();
  eng.destroy(killCounter->gameObject());
  // Lets the destruction take effect, so that kill() meets a counter that is really gone.
  eng.frame(kFrame);
  kill();
  advance(1.1f);
  EXPECT_EQ(level->totalenemiesSpawned, 4);

  Kavrex_GameManger::instance = nullptr;
  Toolkit_GameplayManager::Instance = nullptr;
  kill();
  advance(1.1f);
  EXPECT_EQ(level->totalenemiesSpawned, 5);
}

TEST_F(LevelManagerTest, EnvironmentLeavesRayCastsForHalfASecond) {
  show();
  EXPECT_EQ(layers(), (std::vector<int>{2, 2, 2}));  // hidden objects too
  advance(0.4f);
  EXPECT_EQ(layers(), (std::vector<int>{2, 2, 2}));
  // Brings the total to 0.55 s, just past the half second.
  advance(0.15f);
  EXPECT_EQ(layers(), (std::vector<int>{0, 0, 0}));  // all back on 0, whatever they were on
}

TEST_F(LevelManagerTest, PausedFlipWaitsAndAHiddenLevelPutsTheEnvironmentBack) {
  show();
  eng.setTimeScale(0);
  advance(2);
  EXPECT_EQ(layers(), (std::vector<int>{2, 2, 2}));
  eng.setTimeScale(1);
  // No frame runs between restoring the time scale and hiding the level, so only the hiding itself
  // can have put the layers back.
  levelObject->setActive(false);
  EXPECT_EQ(layers(), (std::vector<int>{0, 0, 0}));
  // Shown again: a new flip, the counters carry on.
  show();
  EXPECT_EQ(layers(), (std::vector<int>{2, 2, 2}));
  // Two waves of 3, one for each time the level was shown.
  EXPECT_EQ(level->totalenemiesSpawned, 6);
  advance(0.55f);
  EXPECT_EQ(layers(), (std::vector<int>{0, 0, 0}));
}

TEST_F(LevelManagerTest, SpawnsUseEverySpawnPointAndTemplate) {
  // With even random picks, the chance that 60 spawns miss one of the 4 points is about 4 *
  // 0.75^60, roughly one in ten million, so the test is stable without a fixed seed.
  level->StartingEnemies = 60;
  level->maxEnemies = 60;
  show();
  std::set<Transform*> points;
  std::set<std::string> kinds;
  for (GameObject* e : enemies()) {
    points.insert(e->transform().parent());
    kinds.insert(e->name);
  }
  EXPECT_EQ(points.size(), spawnPoints.size());
  EXPECT_EQ(kinds, (std::set<std::string>{"Rifleman(Clone)", "Sniper(Clone)"}));
}

TEST_F(LevelManagerTest, ALevelWithoutSpawnPointsOrTemplatesSpawnsNothingAndSaysSo) {
  level->Spawnpoints.clear();
  LogCapture capture;
  show();
  EXPECT_TRUE(capture.contains(LogLevel::Error, "no spawn points or no enemy templates"));
  EXPECT_EQ(level->totalenemiesSpawned, 0);
  EXPECT_EQ(level->currentliveenemies, 0);

  // One valid point returns, which leaves the empty template reference as the only reason for the
  // second refusal.
  level->Spawnpoints.push_back(spawnPoints[0]);
  level->enemyPrefab = {Ref<GameObject>()};  // a template that is gone
  capture.clear();
  level->spawnemeny();
  EXPECT_TRUE(capture.contains(LogLevel::Error, "is missing"));
  EXPECT_EQ(level->totalenemiesSpawned, 0);
  EXPECT_TRUE(enemies().empty());
}

}  // namespace
