#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"

namespace engine {
namespace {
// Float frame times summed into the clock must not cut a clip one frame short.
constexpr double kEndSlack = 1e-6;
}  // namespace

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {
  auto rec = std::make_unique<RecordingAudioBackend>();
  recorder_ = rec.get();
  backends_.push_back(std::move(rec));
  voices_.reserve(64);
  engine.addFrameStep(FramePhase::Audio, step_order::kMixer, *this,
                      [](EngineSystem& s, float) { static_cast<AudioSystem&>(s).mix(); });
}

AudioSystem::~AudioSystem() = default;

float AudioSystem::effectiveVolume(const AudioSource& s, float volumeScale) const {
  if (s.mute) return 0;
  float v = std::clamp(s.volume, 0.f, 1.f) * std::max(0.f, volumeScale);
  if (!s.ignoreListenerVolume) v *= std::clamp(engine_.listenerVolume(), 0.f, 1.f);
  return v;
}

float AudioSystem::currentVolume(const AudioVoice& v) const {
  const AudioSource* s = v.source.get();
  return s ? effectiveVolume(*s, v.volumeScale) : 0.f;
}

uint32_t AudioSystem::start(AudioSource& source, std::shared_ptr<AudioClip> clip, float volumeScale,
                            bool oneShot) {
  AudioVoice v;
  v.id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;
  v.source = Ref<AudioSource>(source);
  v.clip = std::move(clip);
  v.volumeScale = volumeScale;
  v.oneShot = oneShot;
  v.startFrame = engine_.time().frameCount;
  v.startTime = engine_.time().unscaledTime;
  voices_.push_back(std::move(v));
  const float vol = effectiveVolume(source, volumeScale);
  // A back end may start or stop sounds; work on a copy of the voice.
  const AudioVoice started = voices_.back();
  for (size_t i = 0; i < backends_.size(); ++i) backends_[i]->voiceStarted(started, vol);
  return started.id;
}

void AudioSystem::stopAt(size_t index) {
  AudioVoice v = std::move(voices_[index]);
  voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(index));
  for (size_t i = 0; i < backends_.size(); ++i) backends_[i]->voiceStopped(v);
}

void AudioSystem::stopVoice(uint32_t id) {
  for (size_t i = 0; i < voices_.size(); ++i) {
    if (voices_[i].id == id) {
      stopAt(i);
      return;
    }
  }
}

void AudioSystem::stopSource(const AudioSource& source) {
  for (size_t i = voices_.size(); i-- > 0;) {
    if (i < voices_.size() && voices_[i].source.object() == &source) stopAt(i);
  }
}

bool AudioSystem::ended(const AudioVoice& v, double now) const {
  const AudioSource* s = v.source.get();
  if (!s) return true;
  if (!v.oneShot && s->loop) return false;
  return now - v.startTime + kEndSlack >= static_cast<double>(v.clip->length);
}

bool AudioSystem::isVoicePlaying(uint32_t id) const {
  if (id == 0) return false;
  for (const AudioVoice& v : voices_)
    if (v.id == id) return !ended(v, engine_.time().unscaledTime);
  return false;
}

void AudioSystem::mix(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.f);
  const int64_t n = static_cast<int64_t>(out.size());
  for (AudioVoice& v : voices_) {
    const std::vector<float>& s = v.clip->samples;
    const int64_t size = static_cast<int64_t>(s.size());
    const float vol = currentVolume(v);
    const AudioSource* src = v.source.get();
    const bool loop = !v.oneShot && src && src->loop;
    if (size > 0 && loop) {
      // Read between samples at the source's pitch; the clip wraps, so the phase stays in
      // range. At pitch 1 this reads every sample in turn.
      const float pitch = src->pitch;
      const double rate =
          std::isfinite(pitch) ? std::clamp(static_cast<double>(pitch), 1.0 / 16, 16.0) : 1.0;
      double at = v.phase;
      for (int64_t i = 0; i < n; ++i) {
        const auto k = static_cast<int64_t>(at);
        const float f = static_cast<float>(at - static_cast<double>(k));
        const float a = s[static_cast<size_t>(k)];
        // On a sample exactly (pitch 1), that sample alone: a broken neighbour stays out.
        const float value = f == 0 ? a : a + (s[static_cast<size_t>((k + 1) % size)] - a) * f;
        if (vol > 0) out[static_cast<size_t>(i)] += value * vol;
        at = std::fmod(at + rate, static_cast<double>(size));
      }
      v.phase = at;
    } else if (size > 0 && vol > 0) {
      for (int64_t i = 0; i < n; ++i) {
        const int64_t at = v.cursor + i;
        if (at >= size) break;
        out[static_cast<size_t>(i)] += s[static_cast<size_t>(at)] * vol;
      }
    }
    v.cursor += n;
  }
}

AudioBackend& AudioSystem::addBackend(std::unique_ptr<AudioBackend> backend) {
  backends_.push_back(std::move(backend));
  return *backends_.back();
}

void AudioSystem::removeBackend(AudioBackend& backend) {
  if (&backend == recorder_) return;  // tests and scenarios rely on it
  std::erase_if(backends_, [&](const auto& b) { return b.get() == &backend; });
}

void AudioSystem::mix() {
  // Back ends first: a voice that reaches its end during this frame still sounds in it, so a
  // mixer takes its last samples before it is dropped.
  const float dt = engine_.time().unscaledDeltaTime;
  for (size_t i = 0; i < backends_.size(); ++i) backends_[i]->update(*this, dt);
  const double now = engine_.time().unscaledTime;
  for (size_t i = voices_.size(); i-- > 0;) {
    if (i < voices_.size() && ended(voices_[i], now)) stopAt(i);
  }
}

void AudioSystem::componentDestroyed(Component& c) {
  for (size_t i = voices_.size(); i-- > 0;) {
    if (i < voices_.size() && voices_[i].source.object() == &c) stopAt(i);
  }
}

}  // namespace engine
