#pragma once
// The game's music and interface sounds: menu and gameplay music on one looping background
// source, button clicks, the level-complete and level-fail sounds, and enemy death cries.
// Other components reach it through `instance`.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

class Toolkit_SoundManager : public engine::Behaviour {
 public:
  // The live sound manager; null when there is none.
  static Toolkit_SoundManager* instance;

  engine::Ref<engine::AudioSource> SoundManager_BgSoundeSource;
  engine::Ref<engine::AudioSource> SoundManager_BtnClickSource;
  engine::Ref<engine::AudioSource> SoundManager_xfxSource;
  engine::Ref<engine::AudioSource> enmeyDeath;
  std::shared_ptr<engine::AudioClip> SoundManager_MainMenuClip;
  std::shared_ptr<engine::AudioClip> SoundManager_GameplayClip;
  std::shared_ptr<engine::AudioClip> SoundManager_BtnSoundClip;
  std::shared_ptr<engine::AudioClip> SoundManager_LevelCompleteClip;
  std::shared_ptr<engine::AudioClip> SoundManager_LevelFailClip;
  std::vector<std::shared_ptr<engine::AudioClip>> SoundManager_EnemyDeathClips;

  void awake() override;
  void start() override;
  void onDestroy() override;
  bool callMethod(std::string_view name) override;

  void InitalizeSounds();
  void playMainMenuSound(float Volume);
  void playGameplaySound(float Volume);
  void playLevelCompleteSound(float Volume);
  void playLevelFailSound(float Volume);
  void PlayBtnSound();
  void playDeathClip();

 private:
  // Set on a second manager that has asked for its own removal; it then does nothing more.
  bool duplicate_ = false;
  long long lastClickFrame_ = -1;
};
