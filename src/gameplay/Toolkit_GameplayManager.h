#pragma once
// One visit of the gameplay scene: reads the chosen mode and level, plays the first visit's
// intro cutscene or hands over to the tutorial, shows the objective with the game paused, starts
// the level, and ends the visit through pause, restart, home, next, complete and fail. Completing
// a level pays its score into the coin balance and unlocks the next level and, through the
// mode-unlock chain, the next mode. Others reach it through `Instance`.
#include <string>
#include <string_view>
#include <vector>

#include "gameplay/Kavrex_lLevelManager.h"
#include "kits/LevelGoal.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class Toolkit_GameplayManager : public engine::Behaviour, public engine::LevelGoal {
 public:
  static constexpr float kCompletionDelay = 2;  // scaled seconds before the end panel
  static constexpr float kMusicVolume = 0.3f;

  // The live manager; null when there is none.
  static Toolkit_GameplayManager* Instance;

  engine::Ref<engine::GameObject> gameplayManager_PausePanel;
  engine::Ref<engine::GameObject> gameplayManager_CompletePanel;
  engine::Ref<engine::GameObject> gameplayManager_FailPanel;
  engine::Ref<engine::GameObject> gameplayManager_LoadingPanel;
  engine::Ref<engine::GameObject> gameplayManager_ObjectivePanel;
  engine::Ref<engine::GameObject> gameplayManager_GamePlayBtnPanel;
  engine::Ref<engine::GameObject> gameplayManager_Environment;
  std::vector<engine::Ref<engine::GameObject>> gameplayManager_Levels;  // one per level index
  std::vector<engine::Ref<engine::GameObject>> gameplayManager_LevelsCutscene;
  std::vector<int> gameplayManager_LevelPrize;
  std::vector<engine::Ref<engine::Transform>> gameplayManager_PlayerSpawnPoints;
  int gameplayManager_SelectedLevel = 0;
  engine::Ref<engine::GameObject> gameplayManager_Player;
  engine::Ref<engine::GameObject> Cutscene;
  std::string selectedModeName;  // empty when the stored mode is out of range
  engine::Ref<engine::Text> gameplayManager_GameCompleteCoinText;
  engine::Ref<engine::Image> mainMenuManager_Loadingimage;
  engine::Ref<engine::Text> mainMenuManager_LoadingText;
  engine::Ref<engine::Text> objectiveText;
  engine::Ref<engine::Text> levlNUM;
  engine::Ref<engine::Text> failReasonText;  // on the fail panel: what ended the level
  engine::Ref<engine::GameObject> Tutorial;
  engine::Ref<engine::GameObject> level;
  engine::Ref<Kavrex_lLevelManager> levelmanager;  // empty until levelStart
  engine::Ref<engine::GameObject> EnvironmentGamePlay;
  engine::Ref<engine::GameObject> EnvironmentCutScne;

  void awake() override;
  void start() override;
  void onDestroy() override;
  bool callMethod(std::string_view name) override;

  void OnStart();
  void ObjectiveOkBtn();
  void levelStart();
  void SpawnPlayer();
  void Pause();
  void Resume();
  void Restart();
  void retry();
  void Home();
  void Next();
  void LevelComp_Fail(bool Comp);
  void LevelComplete();
  void LevelFail();
  // What the fail panel says ended the level, for the form the player was in.
  static std::string failReason(int controlerForm);
  // Starts the coin animation.
  void AddScoreAim();

  std::optional<int> targetScore() const override;
  void scoreAdded() override { AddScoreAim(); }
  void hideLevelControls() override;
  void silenceMusic() override;
  void coinAnim();
  void reward();
  // Loads the scene behind the loading panel, showing the load's progress every frame.
  engine::Co LoadScene(std::string scene);

 private:
  engine::Co completionDelay(bool comp);
  engine::Co coinAnimation();
  void buttonClick();
  // The entry of a per-level array for the running level; null (and an error line) when the
  // scene has none.
  template <class T>
  T* levelEntry(const std::vector<engine::Ref<T>>& list, std::string_view what) const;
};
