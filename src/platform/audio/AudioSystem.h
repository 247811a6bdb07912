#pragma once
// The engine's audio: the voices that sources have started, their back ends, and a mixer that
// back ends pull samples from.
//
// Sound runs on the real clock: a voice lasts its clip's length in unscaled seconds, so pausing
// the game (time scale 0) does not stop the music; the game mutes it with the listener volume.
// Voices are checked for their end once a frame in the tween slot of the frame, after the back
// ends have had that frame.
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace engine {

// How loud a positioned sound is in each ear.
struct StereoGains {
  float left = 1, right = 1;
};
// Full volume up to `minDistance`, then falling as minDistance / distance and eased to
// silence at `maxDistance`; never rises with distance.
float distanceGain(float distance, float minDistance, float maxDistance);
// Equal-power pan by where the sound lies across the listener's right, times the distance gain.
// A sound on the listener is heard in the middle; a bad position is heard as silence.
StereoGains spatialGains(Vec3 listenerPosition, Vec3 listenerRight, Vec3 sourcePosition,
                         float minDistance, float maxDistance);

class AudioSystem final : public EngineSystem {
 public:
  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;

  // --- voices (AudioSource calls these) ---
  uint32_t start(AudioSource& source, std::shared_ptr<AudioClip> clip, float volumeScale,
                 bool oneShot);
  void stopVoice(uint32_t id);
  // Every voice of the source, one-shots included.
  void stopSource(const AudioSource& source);
  bool isVoicePlaying(uint32_t id) const;
  const std::vector<AudioVoice>& voices() const { return voices_; }
  // Volume the voice is heard at now (listener volume and mute as they are now).
  float currentVolume(const AudioVoice& voice) const;
  // Volume a source would be heard at with the given one-shot scale.
  float effectiveVolume(const AudioSource& source, float volumeScale) const;

  // Writes the next out.size() / channels frames (44.1 kHz; 1 mono, 2 interleaved left and
  // right) of every playing voice, summed at its current volume, and moves each voice's cursor
  // on. Clips without samples add silence. Positioned sources are panned (stereo) and quieter
  // with distance; volume changes of fading sources ramp across the frames.
  void mix(std::span<float> out, int channels = 1);
  // Eases the voice to silence over `seconds` of mixed sound, then stops it.
  void fadeOutVoice(uint32_t id, float seconds);

  // Where positioned sounds are heard from: the camera, as the scene sets it. Without one they
  // are heard unpositioned.
  Ref<Transform> listener;

  // --- back ends ---
  RecordingAudioBackend& recorder() { return *recorder_; }
  const RecordingAudioBackend& recorder() const { return *recorder_; }
  // Shortcut for tests and scenarios: every start still kept, in order.
  const std::vector<PlayedSound>& played() const { return recorder_->records(); }
  AudioBackend& addBackend(std::unique_ptr<AudioBackend> backend);
  void removeBackend(AudioBackend& backend);

  // Hands the frame to the back ends, then drops the voices that ended in it.
  void mix();
  void componentDestroyed(Component& c) override;

 private:
  bool ended(const AudioVoice& v, double now) const;
  StereoGains targetGains(const AudioVoice& v, int channels) const;
  void stopAt(size_t index);

  Engine& engine_;
  std::vector<std::unique_ptr<AudioBackend>> backends_;
  RecordingAudioBackend* recorder_;
  std::vector<AudioVoice> voices_;
  uint32_t nextId_ = 1;
};

}  // namespace engine
