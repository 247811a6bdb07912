#pragma once
// The sound device, through SDL2 audio: stereo float samples queued from the main thread (the
// mixer runs there, beside the voices it reads).
#include <memory>
#include <string>

#include "platform/audio/MixingAudioBackend.h"

namespace engine {

class SdlAudioOutput final : public AudioOutput {
 public:
  // Null, with `why` set, when there is no device to play on. A machine without sound hardware
  // or sound server is not even asked, so it prints nothing but the caller's one line.
  static std::unique_ptr<SdlAudioOutput> open(std::string& why);
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  int64_t queuedSamples() const override;
  int channels() const override { return 2; }
  void write(std::span<const float> samples) override;
  const std::string& description() const { return description_; }

 private:
  SdlAudioOutput() = default;
  uint32_t device_ = 0;
  bool started_ = false;
  std::string description_;
};

}  // namespace engine
