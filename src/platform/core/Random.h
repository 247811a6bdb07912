#pragma once
// The one seedable random source. Its own generator (not <random>'s distributions) so that a
// seeded run repeats exactly on every standard library.
#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5eed) { setSeed(seed); }
  void setSeed(uint64_t seed);
  uint32_t next();
  // [0, 1]
  float value();
  // Whole numbers in [min, maxExclusive); min when the range is empty.
  int range(int min, int maxExclusive);
  // [min, max]
  float range(float min, float max);

 private:
  uint64_t s_[2];
};

}  // namespace engine
