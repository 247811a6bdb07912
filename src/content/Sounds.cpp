#include "content/Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace content::sounds {
namespace {

constexpr float kRate = engine::AudioClip::kSampleRate;
constexpr float kTau = 2 * std::numbers::pi_v<float>;

using Voice = std::function<float(float t)>;

// Clips are made once per run and shared by every scene that uses them.
// Looked up by view: a shot asks for its sound every time, and must not build a string to do it.
std::shared_ptr<engine::AudioClip> cached(std::string_view name, float seconds, const Voice& v) {
  static std::map<std::string, std::shared_ptr<engine::AudioClip>, std::less<>> made;
  auto found = made.find(name);
  if (found == made.end()) found = made.emplace(std::string(name), nullptr).first;
  auto& clip = found->second;
  if (!clip) {
    std::vector<float> samples(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = v(static_cast<float>(i) / kRate);
    clip = engine::AudioClip::fromSamples(std::string(name), std::move(samples));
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

}  // namespace

namespace {

// One-pole low pass over the noise, so a clip's voice can carry its state sample to sample.
struct LowNoise {
  float state = 0;
  float operator()(uint32_t n, float k) {
    state += (noise(n) - state) * k;
    return state;
  }
};

float sweep(float t, float from, float to, float over) {
  // Phase of a tone gliding exponentially from `from` to `to` over `over` seconds, then held.
  const float r = std::log(to / from) / over;
  if (t < over) return kTau * from * (std::exp(r * t) - 1) / r;
  return kTau * (from * (std::exp(r * over) - 1) / r + to * (t - over));
}

}  // namespace

std::shared_ptr<engine::AudioClip> buttonClick() {
  return cached("ButtonClick", 0.06f, [](float t) {
    return (tone(t, 1800) * 0.6f + tone(t, 3600) * 0.2f) * envelope(t, 0.001f, 0.012f) * 0.55f;
  });
}

std::shared_ptr<engine::AudioClip> gunfire(Gun gun) {
  switch (gun) {
    case Gun::Robot:
      // A blaster: a falling zap over a short crack.
      return cached("GunRobot", 0.22f, [](float t) {
        const float zap = std::sin(sweep(t, 1400, 220, 0.14f)) * envelope(t, 0.002f, 0.07f);
        const float crack = noise(static_cast<uint32_t>(t * kRate)) * envelope(t, 0.001f, 0.015f);
        return (zap * 0.55f + crack * 0.45f) * 0.8f;
      });
    case Gun::Car:
      // The car's cannon: a low thump with a long tail.
      return cached("GunCar", 0.35f, [lp = LowNoise{}](float t) mutable {
        const float thump = std::sin(sweep(t, 160, 50, 0.1f)) * envelope(t, 0.002f, 0.09f);
        const float blast =
            lp(static_cast<uint32_t>(t * kRate), 0.25f) * envelope(t, 0.001f, 0.05f);
        return (thump * 0.7f + blast * 1.2f) * 0.7f;
      });
    case Gun::Bike:
      // The bike's twin guns: a quick bright rattle.
      return cached("GunBike", 0.12f, [](float t) {
        const float n = noise(static_cast<uint32_t>(t * kRate));
        const float ring = tone(t, 1250) * 0.3f;
        const float rattle = 0.6f + 0.4f * tone(t, 70);
        return (n * 0.6f + ring) * rattle * envelope(t, 0.001f, 0.025f) * 0.8f;
      });
    case Gun::Dino:
      // The dinosaur's spit: a growling falling tone.
      return cached("GunDino", 0.35f, [lp = LowNoise{}](float t) mutable {
        const float growl = 0.6f + 0.4f * tone(t, 32);
        const float body = std::sin(sweep(t, 420, 90, 0.3f)) * growl;
        const float breath = lp(static_cast<uint32_t>(t * kRate), 0.4f);
        return (body * 0.6f + breath * 0.5f) * envelope(t, 0.01f, 0.12f) * 0.8f;
      });
    case Gun::Soldier:
      // A rifle crack, thin and dry.
      return cached("GunSoldier", 0.15f, [](float t) {
        const float n = noise(static_cast<uint32_t>(t * kRate) * 7u);
        return (n * 0.8f + tone(t, 600) * 0.2f) * envelope(t, 0.0005f, 0.02f) * 0.7f;
      });
  }
  return gunfire(Gun::Robot);
}

std::shared_ptr<engine::AudioClip> impact(Surface surface) {
  switch (surface) {
    case Surface::Concrete:
      return cached("ImpactConcrete", 0.2f, [lp = LowNoise{}](float t) mutable {
        return lp(static_cast<uint32_t>(t * kRate), 0.35f) * envelope(t, 0.001f, 0.04f) * 1.3f;
      });
    case Surface::Metal:
      // Inharmonic partials ring like a struck panel.
      return cached("ImpactMetal", 0.35f, [](float t) {
        const float ring = tone(t, 1230) * 0.5f + tone(t, 1873) * 0.3f + tone(t, 2710) * 0.2f;
        const float tick = noise(static_cast<uint32_t>(t * kRate)) * envelope(t, 0.0005f, 0.006f);
        return (ring * envelope(t, 0.001f, 0.09f) * 0.45f + tick * 0.4f);
      });
    case Surface::Flesh:
      return cached("ImpactFlesh", 0.15f, [lp = LowNoise{}](float t) mutable {
        const float thud = tone(t, 110) * 0.6f + lp(static_cast<uint32_t>(t * kRate), 0.2f);
        return thud * envelope(t, 0.002f, 0.035f) * 0.8f;
      });
    case Surface::Ground:
      return cached("ImpactGround", 0.18f, [lp = LowNoise{}](float t) mutable {
        return lp(static_cast<uint32_t>(t * kRate), 0.12f) * envelope(t, 0.002f, 0.05f) * 1.4f;
      });
  }
  return impact(Surface::Ground);
}

std::shared_ptr<engine::AudioClip> hitMarker() {
  return cached("HitMarker", 0.07f, [](float t) {
    return (tone(t, 2400) * 0.7f + tone(t, 3200) * 0.3f) * envelope(t, 0.001f, 0.015f) * 0.5f;
  });
}

std::shared_ptr<engine::AudioClip> nothingInRange() {
  // Two dry low clicks: the trigger pulled on nothing.
  return cached("NothingInRange", 0.16f, [](float t) {
    const float local = t < 0.08f ? t : t - 0.08f;
    return (tone(local, 320) * 0.6f + noise(static_cast<uint32_t>(t * kRate)) * 0.2f) *
           envelope(local, 0.001f, 0.01f) * 0.5f;
  });
}

std::shared_ptr<engine::AudioClip> playerHurt() {
  return cached("PlayerHurt", 0.3f, [lp = LowNoise{}](float t) mutable {
    const float body = std::sin(sweep(t, 260, 90, 0.25f)) * 0.6f;
    const float hit = lp(static_cast<uint32_t>(t * kRate), 0.3f);
    return (body + hit * 0.8f) * envelope(t, 0.002f, 0.08f) * 0.7f;
  });
}

std::shared_ptr<engine::AudioClip> footstep() {
  return cached("Footstep", 0.1f, [lp = LowNoise{}](float t) mutable {
    const float thud = tone(t, 70) * 0.5f + lp(static_cast<uint32_t>(t * kRate), 0.15f);
    return thud * envelope(t, 0.002f, 0.025f) * 0.6f;
  });
}

std::shared_ptr<engine::AudioClip> explosion() {
  return cached("Explosion", 1.8f, [lp = LowNoise{}, lp2 = LowNoise{}](float t) mutable {
    const uint32_t n = static_cast<uint32_t>(t * kRate);
    const float boom = std::sin(sweep(t, 90, 30, 0.6f)) * envelope(t, 0.004f, 0.35f);
    const float crack = lp(n, 0.5f) * envelope(t, 0.001f, 0.06f);
    const float rumble = lp2(n, 0.03f) * 4 * envelope(t, 0.02f, 0.5f);
    return std::clamp(boom * 0.6f + crack * 0.7f + rumble * 0.5f, -0.95f, 0.95f);
  });
}

std::shared_ptr<engine::AudioClip> buildingCollapse() {
  // A long rumble broken by falling pieces.
  return cached("BuildingCollapse", 3.f, [lp = LowNoise{}, lp2 = LowNoise{}](float t) mutable {
    const uint32_t n = static_cast<uint32_t>(t * kRate);
    const float swell = t < 0.3f ? t / 0.3f : std::exp(-(t - 0.3f) / 1.1f);
    const float rumble = lp(n, 0.02f) * 5 * swell;
    // A piece lands every eighth of a second or so, each its own short crash.
    const float slot = std::fmod(t, 0.13f);
    const float pieces = lp2(n * 3u, 0.4f) * envelope(slot, 0.001f, 0.03f) * swell;
    return std::clamp(rumble * 0.55f + pieces * 0.6f, -0.95f, 0.95f);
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
  // A rising fanfare that lands on a held major chord.
  return cached("LevelComplete", 2.6f, [](float t) {
    static const float run[] = {523.3f, 659.3f, 784.f, 1046.5f};
    float v = 0;
    for (int i = 0; i < 4; ++i) {
      const float on = 0.14f * static_cast<float>(i);
      if (t >= on && i < 3) v += tone(t, run[i]) * envelope(t - on, 0.005f, 0.18f) * 0.3f;
    }
    if (t >= 0.42f) {
      const float local = t - 0.42f;
      const float chord = tone(t, 523.3f) + tone(t, 659.3f) * 0.8f + tone(t, 784.f) * 0.7f +
                          tone(t, 1046.5f) * 0.6f;
      v += chord * envelope(local, 0.01f, 0.8f) * 0.13f * (1 + 0.05f * tone(t, 5));
    }
    return v;
  });
}

std::shared_ptr<engine::AudioClip> levelFail() {
  // Three falling minor notes, the last one sagging.
  return cached("LevelFail", 2.f, [](float t) {
    static const float notes[] = {392.f, 311.1f, 261.6f};
    const int i = std::min(2, static_cast<int>(t / 0.35f));
    const float local = t - 0.35f * static_cast<float>(i);
    const float sag = i == 2 ? 1 - 0.06f * std::min(local, 1.f) : 1;
    const float hz = notes[i] * sag;
    return (tone(t, hz) + tone(t, hz * 2) * 0.25f) * envelope(local, 0.01f, i == 2 ? 0.6f : 0.2f) *
           0.35f;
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

namespace {

// A piece of music written into a ring: every note's tail that runs past the end is added at
// the start, so the loop joins as smoothly as any two bars inside it.
class Score {
 public:
  Score(float bpm, int bars)
      : beat_(60.f / bpm),
        samples_(static_cast<size_t>(std::lround(beat_ * 4 * static_cast<float>(bars) * kRate))) {}
  float beat() const { return beat_; }

  // A tone of a few partials, `length` seconds long with a short release after it.
  void note(float at, float length, float hz, float amp, float attack, float decay,
            float harmonics = 0.2f) {
    const auto start = static_cast<size_t>(std::lround(at * kRate));
    const auto count = static_cast<size_t>((length + 0.15f) * kRate);
    // A turning phasor instead of sin() per sample: the whole track is several million samples.
    const float w = kTau * hz / kRate;
    float c = 1, s = 0;
    const float cw = std::cos(w), sw = std::sin(w);
    for (size_t i = 0; i < count; ++i) {
      const float t = static_cast<float>(i) / kRate;
      float env = t < attack ? t / attack : std::exp(-(t - attack) / decay);
      if (t > length) env *= std::max(0.f, 1 - (t - length) / 0.15f);
      // Second partial from the phasor by the double-angle rule.
      const float v = s + harmonics * 2 * s * c;
      add(start + i, v * env * amp);
      const float nc = c * cw - s * sw;
      s = s * cw + c * sw;
      c = nc;
      if ((i & 1023) == 0) {
        const float r = 1 / std::sqrt(c * c + s * s);
        c *= r;
        s *= r;
      }
    }
  }
  void kick(float at, float amp) {
    const auto start = static_cast<size_t>(std::lround(at * kRate));
    for (size_t i = 0; i < static_cast<size_t>(0.25f * kRate); ++i) {
      const float t = static_cast<float>(i) / kRate;
      add(start + i, std::sin(sweep(t, 130, 45, 0.12f)) * envelope(t, 0.002f, 0.09f) * amp);
    }
  }
  void hat(float at, float amp, float decay) {
    const auto start = static_cast<size_t>(std::lround(at * kRate));
    float prev = 0;
    for (size_t i = 0; i < static_cast<size_t>(decay * 6 * kRate); ++i) {
      const float t = static_cast<float>(i) / kRate;
      const float n = noise(static_cast<uint32_t>(start + i) * 13u);
      add(start + i, (n - prev) * 0.5f * envelope(t, 0.0005f, decay) * amp);  // high-passed
      prev = n;
    }
  }
  void snare(float at, float amp) {
    hat(at, amp, 0.06f);
    note(at, 0.05f, 190, amp * 0.5f, 0.001f, 0.04f, 0);
  }
  std::vector<float> take() {
    float peak = 0;
    for (float v : samples_) peak = std::max(peak, std::abs(v));
    if (peak > 0.8f)
      for (float& v : samples_) v *= 0.8f / peak;
    return std::move(samples_);
  }

 private:
  void add(size_t i, float v) { samples_[i % samples_.size()] += v; }
  float beat_;
  std::vector<float> samples_;
};

float hz(int semitonesFromA4) {
  return 440.f * std::pow(2.f, static_cast<float>(semitonesFromA4) / 12.f);
}

// Deterministic choice in 0..n-1 for the melody.
int pick(uint32_t seed, int n) {
  return static_cast<int>((static_cast<uint32_t>(noise(seed) * 1e6f + 1e6f)) %
                          static_cast<uint32_t>(n));
}

struct Section {
  int bars;
  bool drums, melody;
  float energy;
  uint32_t seed;
};

// Four chords a phrase, a chord a bar; roots in semitones from A4 and chord tones above them.
std::vector<float> compose(float bpm, const std::vector<std::vector<int>>& chords,
                           const std::vector<Section>& form, bool straightDrums) {
  int bars = 0;
  for (const Section& s : form) bars += s.bars;
  Score score(bpm, bars);
  const float b = score.beat();
  int bar = 0;
  for (const Section& sec : form) {
    for (int i = 0; i < sec.bars; ++i, ++bar) {
      const std::vector<int>& chord = chords[static_cast<size_t>(bar) % chords.size()];
      const float at = static_cast<float>(bar) * 4 * b;
      // Pad: the chord held over the bar.
      for (int tone : chord)
        score.note(at, 4 * b, hz(tone), 0.05f * sec.energy + 0.03f, 0.25f, 3.f, 0.1f);
      // Bass on the root, two octaves down, on the beats.
      for (int k = 0; k < 4; ++k)
        score.note(at + static_cast<float>(k) * b, b * 0.8f, hz(chord[0] - 24),
                   0.16f * (k % 2 ? 0.7f : 1.f), 0.005f, 0.25f, 0.5f);
      if (sec.drums) {
        for (int k = 0; k < 8; ++k) score.hat(at + static_cast<float>(k) * b / 2, 0.12f, 0.02f);
        if (straightDrums) {
          for (int k = 0; k < 4; ++k) {
            if (k % 2 == 0)
              score.kick(at + static_cast<float>(k) * b, 0.5f);
            else
              score.snare(at + static_cast<float>(k) * b, 0.35f);
          }
          if (i % 4 == 3) score.kick(at + 3.5f * b, 0.35f);
        } else {
          score.kick(at, 0.3f);
        }
      }
      if (sec.melody) {
        // Eighth notes on the chord tones an octave up, with rests; a phrase repeats in pairs.
        const uint32_t phrase = sec.seed * 97u + static_cast<uint32_t>(i % 2) * 13u;
        for (int k = 0; k < 8; ++k) {
          const uint32_t sd = phrase * 31u + static_cast<uint32_t>(k);
          if (pick(sd, 5) == 0) continue;
          const int tone =
              chord[static_cast<size_t>(pick(sd + 7u, static_cast<int>(chord.size())))] +
              12 * (pick(sd + 3u, 3) == 0 ? 1 : 0);
          score.note(at + static_cast<float>(k) * b / 2, b * 0.45f, hz(tone), 0.11f * sec.energy,
                     0.005f, 0.18f, 0.35f);
        }
      }
    }
  }
  return score.take();
}

}  // namespace

std::shared_ptr<engine::AudioClip> menuMusic() {
  static std::shared_ptr<engine::AudioClip> clip;
  if (!clip) {
    // C, A minor, F, G; slow, soft, no backbeat. 40 bars at 92 a minute: about 104 s.
    const std::vector<std::vector<int>> chords = {{-9, -5, -2}, {0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}};
    const std::vector<Section> form = {{8, false, false, 0.6f, 1},
                                       {16, true, true, 0.8f, 2},
                                       {8, true, true, 0.9f, 3},
                                       {8, false, true, 0.6f, 4}};
    clip = engine::AudioClip::fromSamples("MenuMusic", compose(92, chords, form, false));
  }
  return clip;
}

std::shared_ptr<engine::AudioClip> gameplayMusic() {
  static std::shared_ptr<engine::AudioClip> clip;
  if (!clip) {
    // A minor, F, C, G, then a turn through D minor and E; 64 bars at 120 a minute: 128 s,
    // starting and ending quiet so that the loop comes round unnoticed.
    const std::vector<std::vector<int>> chords = {{0, 3, 7}, {-4, 0, 3}, {-9, -5, -2}, {-2, 2, 5},
                                                  {0, 3, 7}, {-4, 0, 3}, {-7, -4, 0},  {-5, -1, 2}};
    const std::vector<Section> form = {{8, false, false, 0.6f, 1}, {16, true, true, 1.f, 2},
                                       {8, true, false, 0.9f, 3},  {16, true, true, 1.f, 5},
                                       {8, true, true, 0.8f, 7},   {8, false, false, 0.6f, 8}};
    clip = engine::AudioClip::fromSamples("GameplayMusic", compose(120, chords, form, true));
  }
  return clip;
}

}  // namespace content::sounds
