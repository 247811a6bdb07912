#pragma once
// A sound asset: a name, a length and, when generated, its samples (mono float at 44.1 kHz).
// Clips without samples still play for their length; they are heard as silence.
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
  static constexpr int kSampleRate = 44100;

  std::string name;
  float length = 0;  // seconds
  std::vector<float> samples;

  static std::shared_ptr<AudioClip> create(std::string name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->length = seconds < 0 ? 0 : seconds;
    return c;
  }
  // The length follows from the sample count.
  static std::shared_ptr<AudioClip> fromSamples(std::string name, std::vector<float> samples) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->length = static_cast<float>(samples.size()) / kSampleRate;
    c->samples = std::move(samples);
    return c;
  }
};

}  // namespace engine
