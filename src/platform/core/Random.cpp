/*
 * Expands one seed into two words of state and steps them once per draw; the float and integer
 * helpers share that sequence, so the order of calls affects later results.
 */
#include "platform/core/Random.h"

namespace engine {
namespace {
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::setSeed(uint64_t seed) {
  s_[0] = splitmix(seed);
  // The first call advanced `seed`, so this word differs from the first and the state cannot be
  // all zero.
  s_[1] = splitmix(seed);
}

uint32_t Random::next() {
  // xorshift128+
  uint64_t a = s_[0];
  const uint64_t b = s_[1];
  s_[0] = b;
  a ^= a << 23;
  s_[1] = a ^ b ^ (a >> 17) ^ (b >> 26);
  return static_cast<uint32_t>((s_[1] + b) >> 32);
}

// Keeps 24 bits, which a float holds exactly; 0xFFFFFF gives exactly 1.
float Random::value() { return static_cast<float>(next() >> 8) / static_cast<float>(0xFFFFFF); }

int Random::range(int min, int maxExclusive) {
  // An empty range draws nothing, leaving the sequence where it was.
  if (maxExclusive <= min) return min;
  // Widened first, as the span can exceed an int.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  return static_cast<int>(min + static_cast<int64_t>(next() % span));
}

float Random::range(float min, float max) { return min + (max - min) * value(); }

}  // namespace engine
