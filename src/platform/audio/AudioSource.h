#pragma once
// Plays clips on a scene object. Heard at volume x the listener volume (Engine::listenerVolume)
// unless `ignoreListenerVolume`; silent but still playing when muted.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"

namespace engine {

class AudioSource : public Behaviour {
 public:
  AudioSource() = default;
  // A copy takes the settings, not what is playing.
  AudioSource(const AudioSource& o)
      : Behaviour(o),
        clip(o.clip),
        volume(o.volume),
        loop(o.loop),
        playOnAwake(o.playOnAwake),
        pitch(o.pitch),
        mute(o.mute),
        ignoreListenerVolume(o.ignoreListenerVolume),
        spatial(o.spatial),
        minDistance(o.minDistance),
        maxDistance(o.maxDistance),
        fadeSeconds(o.fadeSeconds) {}

  std::shared_ptr<AudioClip> clip;
  float volume = 1;  // 0..1
  bool loop = false;
  // Plays `clip` each time the source becomes active and enabled.
  bool playOnAwake = true;
  // Playback rate of a looping clip (an engine's note rising with speed), read as it mixes;
  // clips that do not loop play at their own rate, so they last their length.
  float pitch = 1;
  bool mute = false;
  // For interface sounds that must be heard on a paused, muted screen.
  bool ignoreListenerVolume = false;
  // Heard from where its object stands: panned and quieter with distance from the listener
  // (AudioSystem::listener). Full volume within minDistance, silent beyond maxDistance.
  bool spatial = false;
  float minDistance = 4;
  float maxDistance = 90;
  // Changes of the heard volume (the listener muted at a panel, a new volume) ease over this
  // long instead of jumping; music uses it so that it fades rather than stops dead.
  float fadeSeconds = 0;

  // Plays `clip` from its start, cutting what play() started before (one-shots go on).
  void play();
  // Plays a clip over whatever is playing, at volume x volumeScale; fire and forget.
  void playOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);
  // Stops the clip and this source's one-shots.
  void stop();
  // Eases what play() started down to silence over `seconds` of real time, then stops it.
  void fadeOut(float seconds);
  // The clip started by play() is still sounding: until stop(), or until a clip that does not
  // loop has played its length in unscaled time. One-shots do not count.
  bool isPlaying() const;

  void onEnable() override;
  void onDisable() override;

 private:
  bool canPlay(const char* what) const;
  uint32_t voice_ = 0;
};

}  // namespace engine
