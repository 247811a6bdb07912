#include "content/Sounds.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace content::sounds {
namespace {

constexpr float kRate = engine::AudioClip::kSampleRate;
constexpr float kTau = 2 * std::numbers::pi_v<float>;

using Voice = std::function<float(float t)>;

// Clips are made once per run and shared by every scene that uses them.
std::shared_ptr<engine::AudioClip> cached(const std::string& name, float seconds, const Voice& v) {
  static std::map<std::string, std::shared_ptr<engine::AudioClip>> made;
  auto& clip = made[name];
  if (!clip) {
    std::vector<float> samples(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = v(static_cast<float>(i) / kRate);
    clip = engine::AudioClip::fromSamples(name, std::move(samples));
  }
  return clip;
}

// Deterministic noise in -1..1.
float noise(uint32_t n) {
  n = (n << 13) ^ n;
  n = n * (n * n * 15731u + 789221u) + 1376312589u;
  return 1.f - static_cast<float>(n & 0x7fffffff) / 1073741824.f;
}

float envelope(float t, float attack, float decay) {
  return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

float tone(float t, float hz) {
  return std::sin(kTau * hz * t);
}

// A looping tune over a few notes; the loop length is a whole number of beats.
Voice tune(std::vector<float> notes, float beat, float bass) {
  return [notes, beat, bass](float t) {
    size_t step = static_cast<size_t>(t / beat) % notes.size();
    float local = std::fmod(t, beat);
    float lead = tone(t, notes[step]) * envelope(local, 0.01f, beat * 0.4f) * 0.25f;
    float low = tone(t, bass) * 0.12f;
    return lead + low;
  };
}

}  // namespace

std::shared_ptr<engine::AudioClip> buttonClick() {
  return cached("ButtonClick", 0.08f,
                [](float t) { return tone(t, 1400) * envelope(t, 0.002f, 0.02f) * 0.5f; });
}

std::shared_ptr<engine::AudioClip> shot() {
  return cached("Shot", 0.18f, [](float t) {
    return (noise(static_cast<uint32_t>(t * kRate)) * 0.6f + tone(t, 180) * 0.4f) *
           envelope(t, 0.002f, 0.04f) * 0.6f;
  });
}

std::shared_ptr<engine::AudioClip> explosion() {
  return cached("Explosion", 1.4f, [](float t) {
    // Low-passed noise: average a few neighbours.
    uint32_t n = static_cast<uint32_t>(t * kRate / 8);
    float v = (noise(n) + noise(n + 1) + noise(n + 2)) / 3;
    return v * envelope(t, 0.01f, 0.35f) * 0.9f;
  });
}

std::shared_ptr<engine::AudioClip> engineHum() {
  // A whole number of cycles of each partial in the loop, so it joins without a click.
  return cached("EngineHum", 0.5f, [](float t) {
    const float firing = tone(t, 40) * 0.5f + tone(t, 80) * 0.3f + tone(t, 120) * 0.15f;
    return firing * (0.8f + 0.2f * tone(t, 8)) * 0.35f;
  });
}

std::shared_ptr<engine::AudioClip> tyreSkid() {
  return cached("TyreSkid", 0.5f, [](float t) {
    uint32_t n = static_cast<uint32_t>(t * kRate / 2);
    return (noise(n) * 0.5f + tone(t, 900) * 0.15f) * 0.3f;
  });
}

std::shared_ptr<engine::AudioClip> crash() {
  return cached("Crash", 0.5f, [](float t) {
    uint32_t n = static_cast<uint32_t>(t * kRate / 3);
    return (noise(n) * 0.7f + tone(t, 90) * 0.3f) * envelope(t, 0.003f, 0.12f) * 0.8f;
  });
}

std::shared_ptr<engine::AudioClip> coin() {
  return cached("Coin", 0.3f, [](float t) {
    float hz = t < 0.08f ? 988 : 1319;
    return tone(t, hz) * envelope(t, 0.005f, 0.12f) * 0.4f;
  });
}

std::shared_ptr<engine::AudioClip> levelComplete() {
  return cached("LevelComplete", 1.6f, [](float t) {
    static const float notes[] = {523, 659, 784, 1047};
    int i = std::min(3, static_cast<int>(t / 0.25f));
    return tone(t, notes[i]) * envelope(std::fmod(t, 0.25f), 0.01f, 0.3f) * 0.4f;
  });
}

std::shared_ptr<engine::AudioClip> levelFail() {
  return cached("LevelFail", 1.4f, [](float t) {
    float hz = 392 - 160 * t;
    return tone(t, hz) * envelope(t, 0.02f, 0.6f) * 0.4f;
  });
}

std::shared_ptr<engine::AudioClip> deathCry(int variant) {
  float base = 220 + 40 * static_cast<float>(variant % 3);
  return cached("DeathCry" + std::to_string(variant % 3), 0.6f, [base](float t) {
    float hz = base * (1.2f - 0.5f * t);
    return (tone(t, hz) * 0.7f + noise(static_cast<uint32_t>(t * kRate)) * 0.15f) *
           envelope(t, 0.02f, 0.2f) * 0.5f;
  });
}

std::shared_ptr<engine::AudioClip> menuMusic() {
  return cached("MenuMusic", 4.f, tune({262, 330, 392, 330, 294, 349, 440, 349}, 0.5f, 65.4f));
}

std::shared_ptr<engine::AudioClip> gameplayMusic() {
  return cached("GameplayMusic", 4.f, tune({220, 220, 262, 196, 220, 294, 262, 247}, 0.25f, 55.f));
}

}  // namespace content::sounds
