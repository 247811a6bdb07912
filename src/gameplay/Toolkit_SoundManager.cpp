/*
 * Plays sounds by swapping clips on a few shared audio sources, so menu and gameplay music replace
 * each other, as do the two end-of-level sounds. The first manager to wake takes `instance` and
 * keeps it until it is destroyed; a later one marks itself a duplicate in awake, which start then
 * checks. A source left unassigned makes its sounds do nothing.
 */
#include "gameplay/Toolkit_SoundManager.h"

#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

Toolkit_SoundManager* Toolkit_SoundManager::instance = nullptr;

namespace {

void playOn(const engine::Ref<engine::AudioSource>& source,
            const std::shared_ptr<engine::AudioClip>& clip, float volume) {
  engine::AudioSource* s = source.get();
  if (!s) return;
  // Clip and volume are set before play, so the sound starts with the new values.
  s->clip = clip;
  s->volume = volume;
  s->play();
}

}  // namespace

void Toolkit_SoundManager::awake() {
  if (instance && instance != this) {
    // A manager from an earlier scene that was kept alive stays the one that plays.
    duplicate_ = true;
    // Removes the whole game object, so other components on it go too.
    engine().destroy(gameObject());
    return;
  }
  instance = this;
}

void Toolkit_SoundManager::start() {
  if (duplicate_) return;
  InitalizeSounds();
}

void Toolkit_SoundManager::onDestroy() {
  // A duplicate being destroyed must not clear the pointer to the live manager.
  if (instance == this) instance = nullptr;
}

bool Toolkit_SoundManager::callMethod(std::string_view name) {
  return dispatch(this, name,
                  {{"InitalizeSounds", &Toolkit_SoundManager::InitalizeSounds},
                   {"PlayBtnSound", &Toolkit_SoundManager::PlayBtnSound},
                   {"playDeathClip", &Toolkit_SoundManager::playDeathClip}});
}

void Toolkit_SoundManager::InitalizeSounds() {
  if (engine::AudioSource* bg = SoundManager_BgSoundeSource.get()) {
    bg->clip = SoundManager_MainMenuClip;
    // Looping belongs to the source, so gameplay music swapped in later loops as well. Nothing is
    // played yet.
    bg->loop = true;
  }
  if (engine::AudioSource* click = SoundManager_BtnClickSource.get()) {
    click->clip = SoundManager_BtnSoundClip;
    click->playOnAwake = false;
    click->loop = false;
  }
}

void Toolkit_SoundManager::playMainMenuSound(float Volume) {
  playOn(SoundManager_BgSoundeSource, SoundManager_MainMenuClip, Volume);
}

void Toolkit_SoundManager::playGameplaySound(float Volume) {
  playOn(SoundManager_BgSoundeSource, SoundManager_GameplayClip, Volume);
}

void Toolkit_SoundManager::playLevelCompleteSound(float Volume) {
  playOn(SoundManager_xfxSource, SoundManager_LevelCompleteClip, Volume);
}

void Toolkit_SoundManager::playLevelFailSound(float Volume) {
  playOn(SoundManager_xfxSource, SoundManager_LevelFailClip, Volume);
}

void Toolkit_SoundManager::PlayBtnSound() {
  // Every button clicks on its own; a handler that clicks as well is not heard twice.
  const long long frame = engine().time().frameCount;
  // The field starts at -1, which no frame count equals, so the first click is heard.
  if (frame == lastClickFrame_) return;
  lastClickFrame_ = frame;
  if (engine::AudioSource* click = SoundManager_BtnClickSource.get()) click->play();
}

void Toolkit_SoundManager::playDeathClip() {
  engine::AudioSource* source = enmeyDeath.get();
  if (!source) return;
  // An empty list has no valid index to draw.
  if (SoundManager_EnemyDeathClips.empty()) {
    engine::log::warning("Toolkit_SoundManager: no enemy death clips to play");
    return;
  }
  const int count = static_cast<int>(SoundManager_EnemyDeathClips.size());
  // The upper bound must be left out of the draw: three clips give index 0, 1 or 2.
  source->clip = SoundManager_EnemyDeathClips[engine().random().range(0, count)];
  source->play();
}
