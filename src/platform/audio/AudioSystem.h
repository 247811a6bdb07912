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

namespace engine {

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

  // Writes the next out.size() samples (mono, 44.1 kHz) of every playing voice, summed at its
  // current volume, and moves each voice's cursor on. Clips without samples add silence.
  void mix(std::span<float> out);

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
  void stopAt(size_t index);

  Engine& engine_;
  std::vector<std::unique_ptr<AudioBackend>> backends_;
  RecordingAudioBackend* recorder_;
  std::vector<AudioVoice> voices_;
  uint32_t nextId_ = 1;
};

}  // namespace engine
