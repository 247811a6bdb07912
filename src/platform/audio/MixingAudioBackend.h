#pragma once
// Sound that is heard (or written down): each frame, the samples of every playing voice are
// mixed (AudioSystem::mix), clipped to -1..1 and handed to an output, a sound device or a WAV
// file. A device is kept a little ahead of what it plays; a file gets exactly the frame's
// length of sound, so a fixed frame time gives the same file every run.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace engine {

class Engine;

// Where mixed sound goes: float samples at AudioClip::kSampleRate, mono or stereo (left and
// right interleaved).
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Frames (a sample per channel) handed over and not yet played; -1 for an output that takes
  // sound as fast as it comes (a file).
  virtual int64_t queuedSamples() const = 0;
  virtual void write(std::span<const float> samples) = 0;
  virtual int channels() const { return 1; }
};

class MixingAudioBackend final : public AudioBackend {
 public:
  // Sounds that ran to their end before a device took all their samples.
  static constexpr int kMaxTails = 32;

  // How far a device is kept ahead of what it plays.
  static constexpr int kDeviceLeadSamples = AudioClip::kSampleRate / 15;
  // The most one frame mixes for a device (a long stall is not made up for).
  static constexpr int kMaxChunkSamples = AudioClip::kSampleRate / 4;

  explicit MixingAudioBackend(std::unique_ptr<AudioOutput> output);
  void update(AudioSystem& system, float unscaledDt) override;
  // A file is mixed at the frame clock, so a voice has given all its samples by its end. A
  // device takes sound at its own pace and can lag the clock by a frame or so: what a voice
  // that ran to its end had left is mixed on here, so short sounds are heard whole. Stopped
  // early, a voice is cut off.
  void voiceStopped(const AudioVoice& voice) override;

  AudioOutput& output() { return *output_; }
  // Frames mixed so far.
  int64_t samplesMixed() const { return mixed_; }

 private:
  struct Tail {
    std::shared_ptr<AudioClip> clip;
    Ref<AudioSource> source;
    float volumeScale = 1;
    int64_t cursor = 0;
  };
  void mixInto(AudioSystem& system, int64_t count);
  void addTails(AudioSystem& system, std::span<float> chunk);
  std::unique_ptr<AudioOutput> output_;
  bool device_;  // paced by what the output has queued, not by the frame clock
  int channels_;
  std::array<Tail, kMaxTails> tails_;
  int tailCount_ = 0;
  std::vector<float> buffer_;
  double owed_ = 0;  // file outputs: frame time not yet mixed, in samples
  int64_t mixed_ = 0;
};

}  // namespace engine
