#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/AudioSource.h"

namespace engine {
namespace {
// Float frame times summed into the clock must not cut a clip one frame short.
constexpr double kEndSlack = 1e-6;
}  // namespace

float distanceGain(float distance, float minDistance, float maxDistance) {
  if (!std::isfinite(distance)) return 0;
  const float near = std::max(minDistance, 0.01f);
  const float far = std::max(maxDistance, near);
  if (distance <= near) return 1;
  if (distance >= far) return 0;
  // Inverse distance, times a linear ease so the sound reaches silence at `far` without a step.
  return near / distance * (far - distance) / (far - near);
}

StereoGains spatialGains(Vec3 listenerPosition, Vec3 listenerRight, Vec3 sourcePosition,
                         float minDistance, float maxDistance) {
  const Vec3 to = sourcePosition - listenerPosition;
  if (!to.isFinite() || !listenerRight.isFinite()) return {0, 0};
  const float d = to.length();
  const float g = distanceGain(d, minDistance, maxDistance);
  const float rl = listenerRight.length();
  // Within a step of the listener there is no side to hear it from.
  float pan = d > 0.5f && rl > 1e-6f ? dot(to, listenerRight) / (d * rl) : 0;
  pan = std::clamp(pan, -1.f, 1.f);
  const float angle = (pan + 1) * std::numbers::pi_v<float> / 4;
  // Both ears at cos(pi/4) in the middle: the same power as a sound heard unpositioned.
  constexpr float kCentre = 0.70710678f;
  return {g * std::cos(angle) / kCentre, g * std::sin(angle) / kCentre};
}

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

void AudioSystem::fadeOutVoice(uint32_t id, float seconds) {
  for (AudioVoice& v : voices_) {
    if (v.id != id) continue;
    if (v.fadeOutSeconds > 0) return;  // already on its way out
    v.fadeOutSeconds = std::isfinite(seconds) && seconds > 1e-3f ? seconds : 1e-3f;
    v.fadeOutStart = engine_.time().unscaledTime;
    return;
  }
}

StereoGains AudioSystem::targetGains(const AudioVoice& v, int channels) const {
  const float vol = currentVolume(v) * v.fadeOutGain;
  const AudioSource* src = v.source.get();
  const Transform* ear = listener.get();
  if (!src || !src->spatial || !ear) return {vol, vol};
  const Vec3 at = src->transform().position();
  if (channels < 2) {
    const float g = distanceGain(distance(ear->position(), at), src->minDistance, src->maxDistance);
    return {vol * g, vol * g};
  }
  const StereoGains g =
      spatialGains(ear->position(), ear->right(), at, src->minDistance, src->maxDistance);
  return {vol * g.left, vol * g.right};
}

void AudioSystem::mix(std::span<float> out, int channels) {
  std::fill(out.begin(), out.end(), 0.f);
  channels = channels >= 2 ? 2 : 1;
  const int64_t n = static_cast<int64_t>(out.size()) / channels;
  if (n <= 0) return;
  for (AudioVoice& v : voices_) {
    const std::vector<float>& s = v.clip->samples;
    const int64_t size = static_cast<int64_t>(s.size());
    const AudioSource* src = v.source.get();
    const bool loop = !v.oneShot && src && src->loop;
    // Where the gains start and end across this chunk: a fading source moves at most a whole
    // volume per fadeSeconds; a fade-out falls at its own pace.
    StereoGains to = targetGains(v, channels);
    StereoGains from = to;
    // A plain source takes a new volume at once; a positioned or fading one glides there
    // across the chunk, so a moving sound does not crackle.
    const bool glide = v.fadeOutSeconds > 0 || (src && (src->spatial || src->fadeSeconds > 0));
    if (glide && v.heardLeft >= 0) {
      from = {v.heardLeft, v.heardRight};
      // A fade-out keeps its own pace.
      if (v.fadeOutSeconds <= 0 && src && src->fadeSeconds > 0) {
        const float samples = src->fadeSeconds * AudioClip::kSampleRate;
        if (to.left != v.glideToLeft || to.right != v.glideToRight) {
          v.glideToLeft = to.left;
          v.glideToRight = to.right;
          v.glideRateLeft = std::abs(to.left - from.left) / samples;
          v.glideRateRight = std::abs(to.right - from.right) / samples;
        }
        const float mostL = v.glideRateLeft * static_cast<float>(n);
        const float mostR = v.glideRateRight * static_cast<float>(n);
        to.left = from.left + std::clamp(to.left - from.left, -mostL, mostL);
        to.right = from.right + std::clamp(to.right - from.right, -mostR, mostR);
      }
    }
    v.heardLeft = to.left;
    v.heardRight = to.right;
    const bool silent = from.left <= 0 && from.right <= 0 && to.left <= 0 && to.right <= 0;
    const float stepL = (to.left - from.left) / static_cast<float>(n);
    const float stepR = (to.right - from.right) / static_cast<float>(n);
    auto put = [&](int64_t i, float value) {
      // The chunk's last sample is at the new gain exactly.
      const float fi = static_cast<float>(i + 1);
      if (channels == 1) {
        out[static_cast<size_t>(i)] += value * (from.left + stepL * fi);
      } else {
        out[static_cast<size_t>(2 * i)] += value * (from.left + stepL * fi);
        out[static_cast<size_t>(2 * i + 1)] += value * (from.right + stepR * fi);
      }
    };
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
        if (!silent) put(i, value);
        at = std::fmod(at + rate, static_cast<double>(size));
      }
      v.phase = at;
    } else if (size > 0 && !silent) {
      for (int64_t i = 0; i < n; ++i) {
        const int64_t at = v.cursor + i;
        if (at >= size) break;
        put(i, s[static_cast<size_t>(at)]);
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
  const double now = engine_.time().unscaledTime;
  // Fade-outs go by the real clock, so they end whether or not anything mixes; a mixer ramps
  // each frame's chunk down to where the fade has got to.
  for (AudioVoice& v : voices_) {
    if (v.fadeOutSeconds <= 0) continue;
    const double left = 1 - (now - v.fadeOutStart) / static_cast<double>(v.fadeOutSeconds);
    v.fadeOutGain = static_cast<float>(std::clamp(left, 0.0, 1.0));
  }
  for (size_t i = 0; i < backends_.size(); ++i) backends_[i]->update(*this, dt);
  for (size_t i = voices_.size(); i-- > 0;) {
    if (i < voices_.size() && (ended(voices_[i], now) || voices_[i].fadeOutGain <= 0)) stopAt(i);
  }
}

void AudioSystem::componentDestroyed(Component& c) {
  for (size_t i = voices_.size(); i-- > 0;) {
    if (i < voices_.size() && voices_[i].source.object() == &c) stopAt(i);
  }
}

}  // namespace engine
