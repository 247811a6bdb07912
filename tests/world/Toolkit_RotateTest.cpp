#include "world/Toolkit_Rotate.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "world/Kavrex_Spinner.h"
#include "world/Kavrex_sPINNERUIROTATOR.h"

using namespace engine;

namespace {

// Where (0, 0, 1) points after `seconds` of spinning at `fps`.
template <class Spin>
Vec3 forwardAfter(Vec3 degreesPerSecond, float seconds, int fps) {
  Engine eng;
  GameObject& g = eng.createObject("Prop");
  auto& s = g.addComponent<Spin>();
  s.X = degreesPerSecond.x;
  s.Y = degreesPerSecond.y;
  s.Z = degreesPerSecond.z;
  const int frames = static_cast<int>(std::lround(seconds * fps));
  for (int i = 0; i < frames; ++i) eng.frame(1.f / fps);
  return g.transform().forward();
}

template <class Spin>
void expectQuarterTurnPerSecond() {
  for (int fps : {30, 144}) {
    SCOPED_TRACE(fps);
    const Vec3 f = forwardAfter<Spin>({0, 90, 0}, 1, fps);
    EXPECT_NEAR(f.x, 1, 1e-3);
    EXPECT_NEAR(f.z, 0, 1e-3);
    const Vec3 h = forwardAfter<Spin>({0, 90, 0}, 0.5f, fps);
    EXPECT_NEAR(std::atan2(h.x, h.z) * 180 / 3.14159265f, 45, 0.1);
    // About its own X: the nose goes down.
    const Vec3 d = forwardAfter<Spin>({90, 0, 0}, 1, fps);
    EXPECT_NEAR(d.y, -1, 1e-3);
  }
}

TEST(SpinnerTest, EveryNameTurnsAQuarterPerSecondAtAnyFrameRate) {
  expectQuarterTurnPerSecond<Toolkit_Rotate>();
  expectQuarterTurnPerSecond<Kavrex_Spinner>();
  expectQuarterTurnPerSecond<Kavrex_sPINNERUIROTATOR>();
}

TEST(SpinnerTest, TurnsAboutItsOwnAxesNotTheWorlds) {
  Engine eng;
  GameObject& g = eng.createObject("Prop");
  g.transform().setEulerAngles({0, 0, 90});  // its own Y lies along the world's -X
  auto& s = g.addComponent<Toolkit_Rotate>();
  s.Y = 90;
  for (int i = 0; i < 60; ++i) eng.frame(1.f / 60);
  const Vec3 f = g.transform().forward();
  // A quarter turn about the tilted axis swings the nose from +Z into the world's vertical.
  EXPECT_NEAR(std::fabs(f.y), 1, 1e-3);
  EXPECT_NEAR(f.z, 0, 1e-3);
}

}  // namespace
