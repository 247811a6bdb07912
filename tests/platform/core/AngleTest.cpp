// Degrees wrapped into a turn: the quick path for angles already within one must give what the
// remainder gives, to the bit, since turns, caches and replays compare angles bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/Math.h"

namespace {

float viaRemainder(float a) {
  const float r = std::fmod(a, 360.f);
  return r < 0 ? r + 360.f : r;
}

bool sameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(AngleTest, WrappedDegreesAreTheRemaindersToTheBit) {
  const float inf = std::numeric_limits<float>::infinity();
  const float below360 = std::nextafter(360.f, 0.f);
  for (float a : {0.f, -0.f, 1e-30f, -1e-30f, 90.f, -90.f, 179.999f, below360, -below360, 360.f,
                  -360.f, 360.0001f, 719.5f, -719.5f, 1e6f, -1e6f, inf, -inf}) {
    SCOPED_TRACE(a);
    EXPECT_TRUE(sameBits(engine::repeatDeg(a), viaRemainder(a))) << engine::repeatDeg(a);
    for (float b : {0.f, -45.f, 270.f, below360}) {
      const float d = viaRemainder(b - a);
      EXPECT_TRUE(sameBits(engine::deltaAngle(a, b), d > 180.f ? d - 360.f : d)) << b;
    }
  }
  EXPECT_TRUE(std::isnan(engine::repeatDeg(std::nanf(""))));
}

}  // namespace
