#pragma once
// Where the sounds that AudioSystem starts go: the recording back end (always there; what
// headless runs and tests check) and output back ends such as a mixer for a sound device.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Object.h"

namespace engine {

class AudioSource;
class AudioSystem;

// One sound being heard: a source's clip started by play(), or one of its one-shots.
struct AudioVoice {
  uint32_t id = 0;
  Ref<AudioSource> source;
  std::shared_ptr<AudioClip> clip;
  float volumeScale = 1;  // the one-shot's scale
  bool oneShot = false;
  long long startFrame = 0;
  double startTime = 0;  // unscaled seconds
  int64_t cursor = 0;    // samples a mixer has already taken (AudioSystem::mix)
  double phase = 0;      // where in the clip a looping voice is, in samples, at its pitch
  // Gains the mixer last used per channel (-1: not mixed yet), so changes ramp, not click.
  float heardLeft = -1, heardRight = -1;
  // A fading source's glide: the gains it is heading for and how fast (per sample), so that
  // a change of any size takes fadeSeconds.
  float glideToLeft = -1, glideToRight = -1, glideRateLeft = 0, glideRateRight = 0;
  float fadeOutGain = 1;     // 1 until fadeOut; then falls to 0 and the voice stops
  float fadeOutSeconds = 0;  // 0: not fading out
  double fadeOutStart = 0;   // unscaled seconds
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // `volume` is the effective volume at the start: source volume x one-shot scale x listener
  // volume (unless the source ignores it), 0 when muted.
  virtual void voiceStarted(const AudioVoice& /*voice*/, float /*volume*/) {}
  // Stopped, or ran to its end, or its source went away.
  virtual void voiceStopped(const AudioVoice& /*voice*/) {}
  // Once a frame on the main thread, after this frame's starts and stops by the game; a mixer
  // pulls this frame's samples here with AudioSystem::mix. Voices that reach their end in this
  // frame are still there, and are stopped just after.
  virtual void update(AudioSystem& /*system*/, float /*unscaledDt*/) {}
};

struct PlayedSound {
  std::shared_ptr<AudioClip> clip;  // kept, not copied, so recording allocates nothing
  uint32_t sourceId = 0;            // the source's instanceId()
  float volume = 0;                 // effective volume at the start
  bool loop = false;
  bool oneShot = false;
  long long frame = 0;
  double time = 0;  // unscaled seconds
  const std::string& clipName() const { return clip->name; }
};

// Keeps every start in order. Long runs keep the most recent `capacity` records (older halves
// are dropped) and a count per clip name for the whole run.
class RecordingAudioBackend final : public AudioBackend {
 public:
  explicit RecordingAudioBackend(size_t capacity = 8192);
  void voiceStarted(const AudioVoice& voice, float volume) override;

  const std::vector<PlayedSound>& records() const { return records_; }
  // Starts of the clip since the run began (or the last clear), dropped records included.
  int count(std::string_view clipName) const;
  bool wasPlayed(std::string_view clipName) const { return count(clipName) > 0; }
  // The latest start of the clip still kept, or null.
  const PlayedSound* last(std::string_view clipName) const;
  long long dropped() const { return dropped_; }
  // Keeps the newest records that fit.
  void setCapacity(size_t capacity);
  void clear();

 private:
  size_t capacity_;
  std::vector<PlayedSound> records_;
  std::vector<std::pair<std::string, int>> totals_;
  long long dropped_ = 0;
};

}  // namespace engine
