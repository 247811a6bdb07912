// The ten levels: their objects, spawn points and soldiers, from the tuning table.
#include "content/gameplay/GameplayBuild.h"

#include <string>

#include "content/ChaserSpawner.h"
#include "content/GameplayLevels.h"
#include "content/SceneBuilder.h"
#include "content/TimedCutscene.h"
#include "content/WinCamera.h"
#include "platform/render/Camera.h"
#include "gameplay/Kavrex_lLevelManager.h"
#include "gameplay/Toolkit_GameplayManager.h"
#include "kits/TacticalSoldier.h"

namespace content::gameplay {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;

void buildLevels(SceneBuilder& b, Toolkit_GameplayManager& gm, const LevelTable& levels,
                 const std::vector<GameObject*>& soldiers, const Chasers& chasers) {
  GameObject& levelRoot = b.object("Levels");
  GameObject& starts = b.object("PlayerSpawnPoints");
  GameObject& intros = b.object("LevelCutscenes");
  Ref<Toolkit_GameplayManager> manager(gm);
  for (size_t i = 0; i < levels.size(); ++i) {
    const LevelTuning& t = levels[i];
    std::string n = std::to_string(i + 1);
    GameObject& level = b.hidden("Level" + n, &levelRoot);
    auto& lm = level.addComponent<Kavrex_lLevelManager>();
    lm.Objective = t.objective;
    lm.StartingEnemies = t.startingEnemies;
    lm.maxEnemies = t.maxEnemies;
    lm.totalScore = t.totalScore;
    lm.enemyPrefab.push_back(soldiers[i]);
    // Spawn points on a half ring in front of the start pose.
    for (int s = 0; s < 6; ++s) {
      float a = (t.playerHeading - 60 + s * 24.f) * engine::kDeg2Rad;
      Vec3 at = t.playerStart + Vec3{std::sin(a), 0, std::cos(a)} * (14.f + (s % 3) * 4.f);
      GameObject& sp =
          b.object("Spawn" + std::to_string(s), &level, at, {0, t.playerHeading + 180, 0});
      lm.Spawnpoints.push_back(&sp.transform());
    }
    // The chasing enemies run in from the same spawn points, more of them level by level.
    auto& spawner = level.addComponent<ChaserSpawner>();
    spawner.chasers = chasers;
    spawner.spawnPoints = lm.Spawnpoints;
    spawner.level = static_cast<int>(i) + 1;
    spawner.count = t.chasers;
    // The level's soldiers patrol between its spawn points until they see or hear the player.
    if (auto* mind = soldiers[i]->getComponent<engine::TacticalSoldier>()) {
      mind->waypoints.clear();
      for (int s = 0; s < 6; s += 2) mind->waypoints.push_back(lm.Spawnpoints[s]->position());
    }
    gm.gameplayManager_Levels.push_back(&level);
    GameObject& start = b.object("Start" + n, &starts, t.playerStart, {0, t.playerHeading, 0});
    gm.gameplayManager_PlayerSpawnPoints.push_back(&start.transform());

    GameObject& intro = b.hidden("Cutscene" + n, &intros);
    auto& cut = intro.addComponent<TimedCutscene>();
    cut.duration = 1.5f;
    cut.onFinished.addListener([manager] {
      if (manager) manager->levelStart();
    });
    // The player's rig is shown only when the level starts: till then a camera comes down
    // behind the start, so the intro shows the place instead of an empty frame.
    GameObject& cam = b.hidden("IntroCamera" + n, &intro);
    cam.tag = "MainCamera";
    cam.addComponent<engine::Camera>();
    auto& move = intro.addComponent<WinCamera>();
    move.camera = &cam;
    move.subjects = {&start.transform()};
    move.seconds = cut.duration;
    move.distance = 11;
    move.height = 4.5f;
    move.fromDegrees = 215;
    move.toDegrees = 180;
    move.hideWhenDone = true;
    gm.gameplayManager_LevelsCutscene.push_back(&intro);
  }
}

}  // namespace content::gameplay
