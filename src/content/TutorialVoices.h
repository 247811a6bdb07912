#pragma once
// The tutorial's spoken lines, one a step, made at build time and built into the binary. A
// build without the speech synthesiser has none: every step reads as null and plays silent.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/audio/AudioClip.h"

namespace content {

// Step k's voice, or null when there is none.
std::shared_ptr<engine::AudioClip> tutorialVoice(int step);

// The built-in samples of step k at their own rate; empty when there are none.
std::span<const std::int16_t> tutorialVoiceSamples(int step, int& rate);

}  // namespace content
