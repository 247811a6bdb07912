/*
 * Runs one level from scene load to its end panel. The mode name read in awake builds the store
 * key from which OnStart takes the level index, and that index then picks the level, cutscene and
 * spawn point from parallel lists. Control passes from OnStart to ObjectiveOkBtn, on to
 * levelStart, and ends in LevelComplete or LevelFail. Freezing is done with the engine-wide time
 * scale and listener volume, not per object, so a path that stops the game relies on a later one
 * to start it again. Leaving the scene goes through the LoadScene coroutine.
 */
#include "gameplay/Toolkit_GameplayManager.h"

#include <memory>

#include "combat/Kavrex_SimplePool.h"
#include "gameplay/Pellam_PowerUp_Locking_System.h"
#include "gameplay/SceneNames.h"
#include "gameplay/Toolkit_SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "player/Kavrex_GameManger.h"
#include "progress/ModeTable.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"
#include "progress/Progression.h"

using engine::GameObject;
using engine::Ref;

Toolkit_GameplayManager* Toolkit_GameplayManager::Instance = nullptr;

namespace {

// An empty reference is skipped, so a scene may leave a panel unassigned.
void show(const Ref<GameObject>& obj, bool on) {
  if (GameObject* g = obj.get()) g->setActive(on);
}

Toolkit_SoundManager* sound() {
  return Toolkit_SoundManager::instance;
}

}  // namespace

template <class T>
T* Toolkit_GameplayManager::levelEntry(const std::vector<Ref<T>>& list,
                                       std::string_view what) const {
  const int i = gameplayManager_SelectedLevel;
  // Each list is checked on its own, since their lengths can differ: with ten levels but eight
  // spawn points, index 9 finds its level and gets an error line and null for the spawn point.
  if (i < 0 || i >= static_cast<int>(list.size())) {
    engine::log::error("Toolkit_GameplayManager: " + std::string(what) +
                       " has no entry for level " + std::to_string(i) + ".");
    return nullptr;
  }
  return list[static_cast<size_t>(i)].get();
}

void Toolkit_GameplayManager::awake() {
  Instance = this;
  publish(this);
  // This has to be set before OnStart, Next or levelStart run, because they build store keys or
  // look up the mode from it.
  selectedModeName =
      std::string(ModeTable::name(ProgressStore::current().getInt(progresskeys::kMode)));
}

void Toolkit_GameplayManager::start() {
  if (auto* s = sound()) s->playGameplaySound(kMusicVolume);
  if (ProgressStore::current().getInt(progresskeys::kFirstTime) != 0)
    OnStart();
  else
    show(Cutscene, true);  // the cutscene calls OnStart when it ends
}

void Toolkit_GameplayManager::onDestroy() {
  // If a newer manager has already taken Instance in its awake, the older one's removal must leave
  // that pointer alone.
  if (Instance == this) Instance = nullptr;
  withdraw(this);
}

bool Toolkit_GameplayManager::callMethod(std::string_view name) {
  using M = Toolkit_GameplayManager;
  // Callers pass these strings, so renaming a method must leave its string as it is. The table
  // holds methods without parameters; LevelComp_Fail needs its flag and is not in it.
  return dispatch(this, name,
                  {{"OnStart", &M::OnStart},
                   {"ObjectiveOkBtn", &M::ObjectiveOkBtn},
                   {"levelStart", &M::levelStart},
                   {"SpawnPlayer", &M::SpawnPlayer},
                   {"Pause", &M::Pause},
                   {"Resume", &M::Resume},
                   {"Restart", &M::Restart},
                   {"retry", &M::retry},
                   {"Home", &M::Home},
                   {"Next", &M::Next},
                   {"LevelComplete", &M::LevelComplete},
                   {"LevelFail", &M::LevelFail},
                   {"AddScoreAim", &M::AddScoreAim},
                   {"coinAnim", &M::coinAnim},
                   {"reward", &M::reward}});
}

void Toolkit_GameplayManager::buttonClick() {
  if (auto* s = sound()) s->PlayBtnSound();
}

void Toolkit_GameplayManager::OnStart() {
  ProgressStore& store = ProgressStore::current();
  if (store.getInt(progresskeys::kTutorialDone) != 0) {
    gameplayManager_SelectedLevel = store.getInt(progresskeys::selectedLevel(selectedModeName), 1);
    show(EnvironmentGamePlay, true);
    show(EnvironmentCutScne, false);
    // The game waits, silent, on the objective.
    engine().setListenerVolume(0);
    show(gameplayManager_ObjectivePanel, true);
    engine().setTimeScale(0);
    // Started while the listener volume is 0, so the music is heard once ObjectiveOkBtn raises it.
    if (auto* s = sound()) s->playGameplaySound(kMusicVolume);
  } else {
    // The tutorial branch leaves time scale and volume untouched, so the tutorial runs in live
    // time.
    show(EnvironmentGamePlay, false);
    show(EnvironmentCutScne, true);
    show(Tutorial, true);
  }
}

void Toolkit_GameplayManager::ObjectiveOkBtn() {
  // Undoes the freeze from OnStart before the level's cutscene is switched on, which would
  // otherwise begin with time stopped.
  engine().setTimeScale(1);
  show(gameplayManager_ObjectivePanel, false);
  show(gameplayManager_GamePlayBtnPanel, true);
  buttonClick();
  engine().setListenerVolume(1);
  // The level's intro cutscene calls levelStart when it ends.
  if (GameObject* cut =
          levelEntry(gameplayManager_LevelsCutscene, "gameplayManager_LevelsCutscene"))
    cut->setActive(true);
}

void Toolkit_GameplayManager::levelStart() {
  show(level, true);
  // The index counts from 0 and the label from 1, so index 0 shows "1".
  if (engine::Text* t = levlNUM.get()) t->text = std::to_string(gameplayManager_SelectedLevel + 1);
  GameObject* lvl = levelEntry(gameplayManager_Levels, "gameplayManager_Levels");
  // Looked up before SpawnPlayer activates the level, so targetScore() can already answer while
  // the level's own objects start.
  levelmanager = lvl ? lvl->getComponent<Kavrex_lLevelManager>() : nullptr;
  SpawnPlayer();

  Kavrex_GameManger* p = Kavrex_GameManger::instance;
  if (!p) {
    engine::log::error("Toolkit_GameplayManager: levelStart found no player.");
    return;
  }
  show(p->playerComponent.parent, true);
  if (engine::Text* t = p->gameEssentials.ScoreTxt.get()) {
    // The fallback serves a level with no list entry or no level manager on it. A score of 0
    // against a total of 50 reads "0/50".
    const int targetScore =
        levelmanager ? levelmanager->totalScore : Kavrex_GameManger::kFallbackTargetScore;
    t->text = std::to_string(p->gameEssentials.currentScore) + "/" + std::to_string(targetScore);
  }

  const ModeInfo* mode = ModeTable::find(ModeTable::indexOf(selectedModeName));
  if (!mode) return;  // no mode: the form stays as it is
  // The cast is unchecked, so controlerForm in the mode table must match the enum's values.
  p->Controler = static_cast<Controler>(mode->controlerForm);
  // A negative id leaves the player's vehicle as it was.
  if (mode->vehicleId >= 0) p->carComponent.VehicleId = mode->vehicleId;
  if (mode->aimStance) {
    p->aim = true;  // the robot starts on foot; nothing to transform
    return;
  }
  // Cleared before the coroutine starts, so TransformWait finds it false from its first step.
  p->aim = false;
  p->startCoroutine(p->TransformWait());
}

void Toolkit_GameplayManager::SpawnPlayer() {
  if (GameObject* lvl = levelEntry(gameplayManager_Levels, "gameplayManager_Levels"))
    lvl->setActive(true);  // starts its level manager
  engine::Transform* spawn =
      levelEntry(gameplayManager_PlayerSpawnPoints, "gameplayManager_PlayerSpawnPoints");
  // The player moves only when both he and the spawn point exist; otherwise he stays where he
  // stands, and the environment is still shown.
  if (GameObject* player = gameplayManager_Player.get(); player && spawn) {
    player->transform().setPosition(spawn->position());
    player->transform().setRotation(spawn->rotation());
  }
  show(gameplayManager_Environment, true);
}

void Toolkit_GameplayManager::Pause() {
  engine().setTimeScale(0);
  engine().setListenerVolume(0);
  show(gameplayManager_PausePanel, true);
  buttonClick();
}

void Toolkit_GameplayManager::Resume() {
  engine().setTimeScale(1);
  engine().setListenerVolume(1);
  show(gameplayManager_PausePanel, false);
  buttonClick();
}

void Toolkit_GameplayManager::Restart() {
  // The time scale outlives this scene, and the pause and end panels leave it at 0; without the
  // reset the loaded scene would begin frozen.
  engine().setTimeScale(1);
  startCoroutine(LoadScene(scenes::kGameplay));
  buttonClick();
}

void Toolkit_GameplayManager::retry() {
  Restart();
}

void Toolkit_GameplayManager::Home() {
  engine().setTimeScale(1);
  startCoroutine(LoadScene(scenes::kMainMenu));
  buttonClick();
}

void Toolkit_GameplayManager::Next() {
  engine().setTimeScale(1);
  buttonClick();
  ProgressStore& store = ProgressStore::current();
  // The index is advanced before the load because the reloaded scene's OnStart reads the same key.
  // With ten levels, index 8 becomes 9 and plays on, while 9 becomes 10 and goes to the menu.
  const std::string key = progresskeys::selectedLevel(selectedModeName);
  // After the tenth level of a mode there is no next one.
  if (store.addInt(key, 1) < ModeTable::kLevelsPerMode)
    startCoroutine(LoadScene(scenes::kGameplay));
  else
    startCoroutine(LoadScene(scenes::kMainMenu));
}

// The name is taken by value so that the coroutine frame owns it. The callers' temporary string is
// gone by the time the load finishes, and a reference to it would dangle.
engine::Co Toolkit_GameplayManager::LoadScene(std::string scene) {
  show(gameplayManager_LoadingPanel, true);
  std::shared_ptr<engine::AsyncOperation> op = engine().loadSceneAsync(scene);
  if (!op) {
    // Unknown scene (the engine has said so): don't leave the player stuck behind the panel.
    show(gameplayManager_LoadingPanel, false);
    co_return;
  }
  while (!op->isDone) {
    // The small bias keeps a fraction such as 0.45 from truncating to 44.
    const int percent = static_cast<int>(op->progress * 100.f + 1e-3f);
    if (engine::Text* t = mainMenuManager_LoadingText.get())
      t->text = std::to_string(percent) + "%";
    if (engine::Image* img = mainMenuManager_Loadingimage.get()) img->setFillAmount(op->progress);
    co_await engine::NextFrame{};
  }
}

// Returns at once. Report a result once per level: each call queues its own ending, and
// LevelComplete adds the score to the coins each time it runs.
void Toolkit_GameplayManager::LevelComp_Fail(bool Comp) {
  startCoroutine(completionDelay(Comp));
}

engine::Co Toolkit_GameplayManager::completionDelay(bool comp) {
  // The wait runs on scaled time, so pausing during it holds back the end panel until Resume.
  co_await engine::WaitSeconds{kCompletionDelay};
  if (comp)
    LevelComplete();
  else
    LevelFail();
}

void Toolkit_GameplayManager::LevelComplete() {
  // A win reaches the file whole or not at all: locks, coins and unlocks in one batch.
  ProgressStore& store = ProgressStore::current();
  // The batch lasts to the end of the method, so anything more a win should save belongs inside
  // it. SetUnlockingValue opens another batch within this one.
  ProgressStore::Batch batch(store);
  Kavrex_GameManger* p = Kavrex_GameManger::instance;
  // Half a fill per win: a lock at 1 drops to 0.5 after one completed level and to 0 after two.
  if (p && p->pellam_PowerUp_Locking_System)
    p->pellam_PowerUp_Locking_System->SetUnlockingValue(0.5f);
  engine().setTimeScale(0);
  engine().setListenerVolume(0);
  if (p) {
    show(p->carComponent.carControls, false);
    show(p->playerComponent.playerControls, false);
    show(p->PublicCarControls, false);
  }
  // Without a player the score counts as 0, and the panel and unlocks still go ahead.
  const int score = p ? p->gameEssentials.currentScore : 0;
  show(gameplayManager_CompletePanel, true);
  if (engine::Text* t = gameplayManager_GameCompleteCoinText.get()) t->text = std::to_string(score);

  store.addInt(progresskeys::kTotalCoins, score);
  progression::unlockNextLevel(store, selectedModeName, gameplayManager_SelectedLevel);
  if (auto* s = sound()) s->playLevelCompleteSound(1);
  progression::advanceModeUnlockChain(store, selectedModeName);
}

std::string Toolkit_GameplayManager::failReason(int form) {
  // The default takes each value other than car, bike and dino, including a number that has no
  // enumerator.
  switch (static_cast<Controler>(form)) {
    case Controler::car:
      return "DESTROYED\nYour car was wrecked by enemy fire.";
    case Controler::bike:
      return "DESTROYED\nYour bike was wrecked by enemy fire.";
    case Controler::dino:
      return "DESTROYED\nThe dinosaur's health ran out.";
    default:
      return "DESTROYED\nThe robot's health ran out.";
  }
}

void Toolkit_GameplayManager::LevelFail() {
  engine().setTimeScale(0);
  engine().setListenerVolume(0);
  // The text is written before the panel is shown, so the panel does not appear with an earlier
  // reason.
  if (engine::Text* t = failReasonText.get()) {
    const Kavrex_GameManger* p = Kavrex_GameManger::instance;
    t->text = failReason(p ? static_cast<int>(p->Controler) : 0);
  }
  show(gameplayManager_FailPanel, true);
  if (auto* s = sound()) s->playLevelFailSound(1);
  if (Kavrex_GameManger* p = Kavrex_GameManger::instance) {
    show(p->carComponent.carControls, false);
    show(p->playerComponent.playerControls, false);
  }
}

void Toolkit_GameplayManager::AddScoreAim() {
  startCoroutine(coinAnimation());
}

std::optional<int> Toolkit_GameplayManager::targetScore() const {
  // Empty until levelStart has found a level manager. The fallback score used for the label there
  // is not reported here.
  if (const Kavrex_lLevelManager* lm = levelmanager.get()) return lm->totalScore;
  return std::nullopt;
}

void Toolkit_GameplayManager::hideLevelControls() {
  show(gameplayManager_GamePlayBtnPanel, false);
}

void Toolkit_GameplayManager::silenceMusic() {
  // Volume 0 does not stop the source: the track starts again, unheard, until a later call gives
  // it a volume.
  if (auto* s = sound()) s->playGameplaySound(0);
}

void Toolkit_GameplayManager::coinAnim() {
  AddScoreAim();
}

engine::Co Toolkit_GameplayManager::coinAnimation() {
  co_await engine::WaitSeconds{0.7f};
  // Looked up after the wait because the player may be destroyed during it. The copy is held as a
  // Ref over the next wait for the same reason.
  Kavrex_GameManger* p = Kavrex_GameManger::instance;
  GameObject* coin = p ? p->gameEssentials.CoinAnimation.get() : nullptr;
  if (!coin) co_return;
  coin->setActive(true);
  // Each run spawns its own copy and gives back that one, so animations started close together can
  // overlap.
  Ref<GameObject> copy =
      Kavrex_SimplePool::Spawn(coin, coin->transform().position(), engine::Quat{});
  co_await engine::WaitSeconds{1.f};
  Kavrex_SimplePool::Despawn(copy);
}

void Toolkit_GameplayManager::reward() {
  // Only hides the intro cutscene; no coins are paid here.
  show(Cutscene, false);
}
