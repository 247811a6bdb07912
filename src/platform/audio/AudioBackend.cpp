/*
 * Logs each sound start in memory so that a run can be checked afterwards. voiceStarted appends to
 * records_, which is bounded, and counts the clip's name in totals_, which only clear empties. So
 * count can be above zero while last finds nothing.
 */
#include "platform/audio/AudioBackend.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"

namespace engine {

RecordingAudioBackend::RecordingAudioBackend(size_t capacity)
    : capacity_(std::max<size_t>(capacity, 2)) {
  records_.reserve(capacity_);
}

void RecordingAudioBackend::voiceStarted(const AudioVoice& voice, float volume) {
  if (records_.size() == capacity_) {
    // Dropping half at once keeps the costly shift rare: at 8192 the oldest 4096 go. The minimum
    // capacity of 2 makes half at least 1, so there is room for the new record.
    const size_t half = capacity_ / 2;
    records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(half));
    dropped_ += static_cast<long long>(half);
  }
  AudioSource* src = voice.source.get();
  // A voice whose source is gone is recorded with id 0 and no loop.
  records_.push_back({voice.clip, src ? src->instanceId() : 0, volume,
                      !voice.oneShot && src && src->loop, voice.oneShot, voice.startFrame,
                      voice.startTime});
  for (auto& [name, n] : totals_) {
    if (name == voice.clip->name) {
      ++n;
      return;
    }
  }
  totals_.emplace_back(voice.clip->name, 1);
}

int RecordingAudioBackend::count(std::string_view clipName) const {
  for (const auto& [name, n] : totals_)
    if (name == clipName) return n;
  return 0;
}

const PlayedSound* RecordingAudioBackend::last(std::string_view clipName) const {
  for (auto it = records_.rbegin(); it != records_.rend(); ++it)
    if (it->clip->name == clipName) return &*it;
  return nullptr;
}

void RecordingAudioBackend::setCapacity(size_t capacity) {
  capacity_ = std::max<size_t>(capacity, 2);
  if (records_.size() > capacity_) {
    // With 10 records and a capacity of 4, the first 6 go.
    const size_t drop = records_.size() - capacity_;
    records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(drop));
    dropped_ += static_cast<long long>(drop);
  }
  records_.reserve(capacity_);
}

void RecordingAudioBackend::clear() {
  records_.clear();
  totals_.clear();
  dropped_ = 0;
}

}  // namespace engine
