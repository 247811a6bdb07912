#pragma once
// Mixed sound written to a WAV file: 16-bit PCM, mono or stereo, 44.1 kHz. The header's lengths are
// brought up to date every second of sound and when the file is closed, so a file cut short by
// a crash still plays up to about its last second.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/MixingAudioBackend.h"

namespace engine {

class WavWriter final : public AudioOutput {
 public:
  // Null, with `error` set, when the file cannot be created.
  static std::unique_ptr<WavWriter> open(const std::string& path, std::string& error,
                                         int channels = 1);
  ~WavWriter() override;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  int64_t queuedSamples() const override { return -1; }
  int channels() const override { return channels_; }
  void write(std::span<const float> samples) override;
  // Samples over all channels.
  int64_t samplesWritten() const { return written_; }
  // Writes the header's lengths and flushes.
  void flush();

 private:
  WavWriter(std::FILE* f, int channels) : file_(f), channels_(channels) {}
  std::FILE* file_;
  int channels_;
  std::vector<int16_t> pcm_;
  int64_t written_ = 0;
  int64_t sinceHeader_ = 0;
  bool failed_ = false;
};

}  // namespace engine
