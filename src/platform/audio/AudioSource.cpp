/*
 * Ties a scene object's sound settings to the voices that AudioSystem keeps. play() and
 * playOneShot() first ask canPlay(), then start a voice; only play() keeps the id, in voice_,
 * where 0 means none. The calls that stop, fade or query look the system up with findService and
 * do nothing, or report false, when there is none.
 */
#include "platform/audio/AudioSource.h"

#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

namespace engine {

bool AudioSource::canPlay(const char* what) const {
  if (isActiveAndEnabled() && !gameObject().destroyPending()) return true;
  log::warning(std::string("Audio source on '") + gameObject().name + "' can't " + what +
               ": it is disabled or its object is inactive.");
  return false;
}

void AudioSource::play() {
  if (!canPlay("play")) return;
  AudioSystem& sys = engine().service<AudioSystem>();
  if (voice_) sys.stopVoice(voice_);
  // Cleared before the clip check, so a source left without a clip does not hold the id of the
  // voice just stopped.
  voice_ = 0;
  if (!clip) {
    log::warning("Audio source on '" + gameObject().name + "' has no clip to play.");
    return;
  }
  voice_ = sys.start(*this, clip, 1, false);
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!oneShot) {
    log::warning("playOneShot on '" + gameObject().name + "' was given no clip.");
    return;
  }
  if (!canPlay("play a one-shot")) return;
  engine().service<AudioSystem>().start(*this, std::move(oneShot), volumeScale, true);
}

void AudioSource::stop() {
  voice_ = 0;
  if (AudioSystem* sys = engine().findService<AudioSystem>()) sys->stopSource(*this);
}

void AudioSource::fadeOut(float seconds) {
  if (!voice_) return;
  if (AudioSystem* sys = engine().findService<AudioSystem>()) sys->fadeOutVoice(voice_, seconds);
}

bool AudioSource::isPlaying() const {
  if (!voice_) return false;
  const AudioSystem* sys = engine().findService<AudioSystem>();
  // voice_ keeps its id when a clip runs out by itself, so a nonzero id alone does not mean sound.
  return sys && sys->isVoicePlaying(voice_);
}

void AudioSource::onEnable() {
  if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
  stop();
}

}  // namespace engine
