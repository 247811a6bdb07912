/*
 * Runs a level's enemy supply and its kill counter. Enabling the level spawns the first wave, and
 * each checkStatus() call may queue one more spawn after a delay. All spawns go through
 * spawnemeny(), which enforces the quota. Meanwhile SetLayer() moves the environment to another
 * layer for a moment, sharing a pending flag with onDisable() so that one of them moves it back.
 */
#include "gameplay/Kavrex_lLevelManager.h"

#include <string>

#include "gameplay/Toolkit_GameplayManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "player/Kavrex_GameManger.h"

namespace {

engine::GameObject* environmentRoot() {
  Kavrex_GameManger* player = Kavrex_GameManger::instance;
  return player ? player->gameEssentials.enviorment.get() : nullptr;
}

}  // namespace

void Kavrex_lLevelManager::onEnable() {
  if (Toolkit_GameplayManager* gameplay = Toolkit_GameplayManager::Instance) {
    if (engine::Text* text = gameplay->objectiveText.get()) text->text = Objective;
  }
  showKillCount();
  for (int i = 0; i < StartingEnemies; ++i) spawnemeny();
  startCoroutine(SetLayer());
}

void Kavrex_lLevelManager::onDisable() {
  // Hiding the level cuts SetLayer short; the environment must not stay out of ray casts.
  if (!layerFlipPending_) return;
  layerFlipPending_ = false;
  if (engine::GameObject* env = environmentRoot())
    SetLayerAllChildren(env->transform(), kDefaultLayer);
}

bool Kavrex_lLevelManager::callMethod(std::string_view name) {
  return dispatch(this, name,
                  {{"spawnemeny", &Kavrex_lLevelManager::spawnemeny},
                   {"checkStatus", &Kavrex_lLevelManager::checkStatus}});
}

void Kavrex_lLevelManager::spawnemeny() {
  // The cap counts enemies ever spawned, not those alive. With maxEnemies 10 and StartingEnemies
  // 4, the first six kills bring six replacements, and later requests end here.
  if (totalenemiesSpawned >= maxEnemies) return;
  if (Spawnpoints.empty() || enemyPrefab.empty()) {
    engine::log::error("Kavrex_lLevelManager on '" + gameObject().name +
                       "': the level has no spawn points or no enemy templates; no enemy spawned");
    return;
  }
  engine::Random& random = engine().random();
  // The indexing below relies on the upper bound of range() being exclusive.
  const int point = random.range(0, static_cast<int>(Spawnpoints.size()));
  const int kind = random.range(0, static_cast<int>(enemyPrefab.size()));
  engine::Transform* spawn = Spawnpoints[point].get();
  engine::GameObject* templ = enemyPrefab[kind].get();
  if (!spawn || !templ) {
    engine::log::error("Kavrex_lLevelManager on '" + gameObject().name + "': spawn point " +
                       std::to_string(point) + " or enemy template " + std::to_string(kind) +
                       " is missing; no enemy spawned");
    return;
  }
  engine::GameObject& enemy =
      engine().instantiate(*templ, spawn->position(), spawn->rotation(), spawn);
  enemy.setActive(true);
  // Counted only after a successful spawn, so a failed attempt uses up none of the quota.
  totalenemiesSpawned += 1;
  currentliveenemies += 1;
}

void Kavrex_lLevelManager::checkStatus() {
  showKillCount();
  // The kill that brings DeadEnemies up to maxEnemies queues nothing.
  if (DeadEnemies < maxEnemies) startCoroutine(waitspawn());
}

engine::Co Kavrex_lLevelManager::SetLayer() {
  if (engine::GameObject* env = environmentRoot()) {
    SetLayerAllChildren(env->transform(), kSpawnLayer);
    layerFlipPending_ = true;
  }
  co_await engine::WaitSeconds{kSpawnLayerSeconds};
  // A cleared flag means onDisable() has already restored the layer.
  if (!layerFlipPending_) co_return;
  layerFlipPending_ = false;
  // Looked up again because the player manager or environment may have gone during the wait.
  if (engine::GameObject* env = environmentRoot())
    SetLayerAllChildren(env->transform(), kDefaultLayer);
}

// Overwrites the layer of the root and all its descendants without remembering the old values, so
// restoring puts the whole tree on one layer.
void Kavrex_lLevelManager::SetLayerAllChildren(engine::Transform& root, int layer) {
  root.gameObject().layer = layer;
  for (engine::Transform* child : root.children()) SetLayerAllChildren(*child, layer);
}

engine::Co Kavrex_lLevelManager::waitspawn() {
  co_await engine::WaitSeconds{kRespawnDelay};
  spawnemeny();
}

void Kavrex_lLevelManager::showKillCount() const {
  Kavrex_GameManger* player = Kavrex_GameManger::instance;
  if (!player) return;
  if (engine::Text* counter = player->gameEssentials.KillCounter.get())
    counter->text = std::to_string(DeadEnemies) + "/" + std::to_string(maxEnemies);
}
