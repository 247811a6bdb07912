/*
 * Pulls mixed sound out of AudioSystem and hands it to an output. Each update() works out how many
 * frames are due, and mixInto() fills the buffer chunk by chunk, adds the tails, limits the result
 * and writes it. AudioSystem updates its back ends before it drops ended voices, so a tail kept by
 * voiceStopped() is first heard in the next update that mixes.
 */
#include "platform/audio/MixingAudioBackend.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {

MixingAudioBackend::MixingAudioBackend(std::unique_ptr<AudioOutput> output)
    : output_(std::move(output)),
      device_(output_->queuedSamples() >= 0),
      channels_(output_->channels() >= 2 ? 2 : 1),
      buffer_(static_cast<size_t>(kMaxChunkSamples) * static_cast<size_t>(channels_)) {}

void MixingAudioBackend::voiceStopped(const AudioVoice& v) {
  if (!device_) return;
  const AudioSource* src = v.source.get();
  // A looping voice has no end to run to, and once the table is full further tails are dropped.
  if (!src || !v.clip || (!v.oneShot && src->loop) || tailCount_ == kMaxTails) return;
  const int64_t size = static_cast<int64_t>(v.clip->samples.size());
  const double elapsed = src->engine().time().unscaledTime - v.startTime;
  // Cut short by stop() or a new play(): nothing is owed.
  if (v.cursor >= size || elapsed + 1e-6 < static_cast<double>(v.clip->length)) return;
  // The tail goes on from the voice's cursor: a 4410-sample clip mixed up to 3675 still owes 735.
  tails_[tailCount_++] = {v.clip, v.source, v.volumeScale, v.cursor};
}

void MixingAudioBackend::addTails(AudioSystem& system, std::span<float> chunk) {
  for (int t = 0; t < tailCount_;) {
    Tail& tail = tails_[t];
    const AudioSource* src = tail.source.get();
    const std::vector<float>& s = tail.clip->samples;
    const int64_t left = static_cast<int64_t>(s.size()) - tail.cursor;
    const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(chunk.size()) / channels_);
    // Read again for each chunk, so muting or a new listener volume reaches tails too. At zero
    // volume the cursor still moves on, and the tail runs out on time.
    const float vol = src ? system.effectiveVolume(*src, tail.volumeScale) : 0.f;
    for (int64_t i = 0; i < n && vol > 0; ++i)
      for (int c = 0; c < channels_; ++c)
        chunk[static_cast<size_t>(i * channels_ + c)] +=
            s[static_cast<size_t>(tail.cursor + i)] * vol;
    tail.cursor += n;
    if (!src || tail.cursor >= static_cast<int64_t>(s.size())) {
      // The last tail fills the gap, so t stays put to visit it next; clearing the vacated slot
      // lets go of its clip.
      tails_[t] = std::move(tails_[--tailCount_]);
      tails_[tailCount_] = {};
    } else {
      ++t;
    }
  }
}

void MixingAudioBackend::mixInto(AudioSystem& system, int64_t count) {
  while (count > 0) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(count, kMaxChunkSamples));
    std::span<float> chunk(buffer_.data(), n * static_cast<size_t>(channels_));
    system.mix(chunk, channels_);
    addTails(system, chunk);
    // Non-finite values are tested for first because clamp would let a NaN through.
    for (float& s : chunk) s = std::isfinite(s) ? std::clamp(s, -1.f, 1.f) : 0.f;
    output_->write(chunk);
    mixed_ += static_cast<int64_t>(n);
    count -= static_cast<int64_t>(n);
  }
}

void MixingAudioBackend::update(AudioSystem& system, float unscaledDt) {
  const int64_t queued = output_->queuedSamples();
  if (queued < 0) {
    if (std::isfinite(unscaledDt) && unscaledDt > 0)
      owed_ += static_cast<double>(unscaledDt) * AudioClip::kSampleRate;
    // A hair of slack so that 1/60 s frames give 735 samples each, not 734 now and then.
    const auto due = static_cast<int64_t>(std::floor(owed_ + 1e-6));
    // The fraction is carried over: 306.25 samples owed mix 306 and leave 0.25. The slack can
    // round up past what is owed, hence the reset to zero below.
    owed_ -= static_cast<double>(due);
    if (owed_ < 0) owed_ = 0;
    mixInto(system, due);
    return;
  }
  // The lead is 2940 frames, so with 2205 queued 735 are mixed. With 2940 or more queued nothing
  // is, and the voices' cursors stand still.
  mixInto(system, std::clamp<int64_t>(kDeviceLeadSamples - queued, 0, kMaxChunkSamples));
}

}  // namespace engine
