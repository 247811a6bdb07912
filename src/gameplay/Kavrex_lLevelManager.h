#pragma once
// One level of the gameplay scene. When the level is shown it writes the objective, shows the
// kill counter, spawns the first wave and briefly takes the environment out of ray casts; after
// that each reported kill updates the counter and, until the quota is reached, brings one
// replacement a second later. It also holds the level's target score.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

class Kavrex_lLevelManager : public engine::Behaviour {
 public:
  // Layer the environment sits on while the first wave settles ("ignore ray casts").
  static constexpr int kSpawnLayer = 2;
  static constexpr int kDefaultLayer = 0;
  static constexpr float kSpawnLayerSeconds = 0.5f;
  static constexpr float kRespawnDelay = 1.f;

  std::vector<engine::Ref<engine::GameObject>> enemyPrefab;
  std::vector<engine::Ref<engine::Transform>> Spawnpoints;
  int totalenemiesSpawned = 0;
  int StartingEnemies = 0;
  int Enemiesduringtime = 0;
  int maxEnemies = 0;
  int currentliveenemies = 0;
  int DeadEnemies = 0;
  int totalScore = 2200;
  std::string Objective;

  void onEnable() override;
  void onDisable() override;
  bool callMethod(std::string_view name) override;

  void spawnemeny();
  // Called by a soldier's death handling once it has updated the counters.
  void checkStatus();
  engine::Co SetLayer();
  static void SetLayerAllChildren(engine::Transform& root, int layer);
  engine::Co waitspawn();

 private:
  void showKillCount() const;
  // The environment is on the spawn layer and SetLayer has not put it back yet.
  bool layerFlipPending_ = false;
};
