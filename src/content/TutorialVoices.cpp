/*
 * Turns a step's built-in 16-bit samples into a clip at the mixer's rate on the first request,
 * then hands out that same clip from a static table. A step outside the table or without samples
 * gives null, and that result isn't kept.
 */
#include "content/TutorialVoices.h"

#include <array>
#include <string>
#include <vector>

namespace content {

std::shared_ptr<engine::AudioClip> tutorialVoice(int step) {
  static std::array<std::shared_ptr<engine::AudioClip>, 16> made;
  if (step < 0 || step >= static_cast<int>(made.size())) return nullptr;
  std::shared_ptr<engine::AudioClip>& clip = made[static_cast<size_t>(step)];
  if (clip) return clip;
  int rate = 0;
  const std::span<const std::int16_t> in = tutorialVoiceSamples(step, rate);
  if (in.empty() || rate <= 0) return nullptr;
  // To the mixer's rate, in straight lines between the samples.
  const double ratio = static_cast<double>(rate) / engine::AudioClip::kSampleRate;
  // Same duration at the new rate: a ratio of 0.5 makes 2000 samples out of 1000.
  const size_t n = static_cast<size_t>(static_cast<double>(in.size()) / ratio);
  std::vector<float> out(n);
  for (size_t i = 0; i < n; ++i) {
    const double at = static_cast<double>(i) * ratio;
    const size_t a = static_cast<size_t>(at);
    // The last sample has no right-hand neighbour, so it is blended with itself.
    const size_t b = a + 1 < in.size() ? a + 1 : a;
    const double f = at - static_cast<double>(a);
    out[i] = static_cast<float>((in[a] * (1 - f) + in[b] * f) / 32768.0);
  }
  clip = engine::AudioClip::fromSamples("TutorialVoice" + std::to_string(step), std::move(out));
  return clip;
}

}  // namespace content
