// The surface patterns and how faces are laid on them.
#include "platform/render/SurfacePatterns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <set>

using namespace engine;

namespace {

struct FacadeCase {
  const char* name;
  Vec3 size;  // the building, metres
};
void PrintTo(const FacadeCase& c, std::ostream* os) {
  *os << c.name;
}

class FacadeTest : public ::testing::TestWithParam<FacadeCase> {};

// A whole number of window bays across each wall and floors up it, so that no window is cut at
// a corner or at the roof; the roof itself has no windows.
TEST_P(FacadeTest, WallsHoldWholeBaysAndFloorsAndTheRoofIsPlain) {
  const Vec3 s = GetParam().size;
  struct Face {
    Vec3 n;
    float across, up;  // metres
  };
  for (const Face& f : {Face{{0, 0, -1}, s.x, s.y}, Face{{1, 0, 0}, s.z, s.y}}) {
    // Opposite corners of the face, in the unit box.
    const Vec3 lo = f.n * 0.5f + Vec3{f.n.x != 0 ? 0 : -0.5f, -0.5f, f.n.z != 0 ? 0 : -0.5f};
    const Vec3 hi = f.n * 0.5f + Vec3{f.n.x != 0 ? 0 : 0.5f, 0.5f, f.n.z != 0 ? 0 : 0.5f};
    const SurfaceUv a = surfaceUv(Surface::Facade, lo, f.n, s);
    const SurfaceUv b = surfaceUv(Surface::Facade, hi, f.n, s);
    EXPECT_EQ(a.layer, static_cast<uint8_t>(Surface::Facade));
    const float bays = (b.u - a.u) * kFacadeCells, floors = (b.v - a.v) * kFacadeCells;
    EXPECT_FLOAT_EQ(a.u * kFacadeCells, 0);
    EXPECT_FLOAT_EQ(a.v * kFacadeCells, 0);
    EXPECT_NEAR(bays, std::round(bays), 1e-4f);
    EXPECT_NEAR(floors, std::round(floors), 1e-4f);
    EXPECT_GE(bays, 1);
    EXPECT_GE(floors, 1);
    // Bays and floors close to their usual size, where there is room for one.
    if (f.across >= kFacadeBay)
      EXPECT_LE(std::fabs(f.across / bays - kFacadeBay), kFacadeBay * 0.5f + 0.01f) << bays;
    if (f.up >= kFacadeFloor)
      EXPECT_LE(std::fabs(f.up / floors - kFacadeFloor), kFacadeFloor * 0.5f + 0.01f) << floors;
  }
  EXPECT_EQ(surfaceUv(Surface::Facade, {0.2f, 0.5f, 0.1f}, {0, 1, 0}, s).layer, 0);
  EXPECT_EQ(surfaceUv(Surface::Facade, {0.2f, -0.5f, 0.1f}, {0, -1, 0}, s).layer, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FacadeTest,
                         ::testing::Values(FacadeCase{"Tower", {11, 28, 7}},
                                           FacadeCase{"Low", {16, 8, 12.5f}},
                                           FacadeCase{"Narrow", {1.2f, 2, 40}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ground surfaces are laid by the metre on the face's own two axes, so a long road and a short
// one show the same grain.
TEST(SurfacePatternsTest, GroundIsLaidByTheMetreAlongTheFacesAxes) {
  const Vec3 road{10, 0.02f, 240};
  const SurfaceUv a = surfaceUv(Surface::Asphalt, {-0.5f, 0.5f, -0.5f}, {0, 1, 0}, road);
  const SurfaceUv b = surfaceUv(Surface::Asphalt, {0.5f, 0.5f, 0.5f}, {0, 1, 0}, road);
  EXPECT_EQ(a.layer, static_cast<uint8_t>(Surface::Asphalt));
  // 5 m a repeat: twice across, 48 times along.
  EXPECT_FLOAT_EQ(b.u - a.u, 2);
  EXPECT_FLOAT_EQ(b.v - a.v, 48);
  // A side of the slab runs along z and up y.
  const SurfaceUv s0 = surfaceUv(Surface::Asphalt, {0.5f, -0.5f, -0.5f}, {1, 0, 0}, road);
  const SurfaceUv s1 = surfaceUv(Surface::Asphalt, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, road);
  EXPECT_FLOAT_EQ(s1.u - s0.u, 48);
  EXPECT_NEAR(s1.v - s0.v, 0.004f, 1e-5f);
  EXPECT_EQ(surfaceUv(Surface::Plain, {0.5f, 0.5f, 0.5f}, {0, 1, 0}, road).layer, 0);
}

TEST(SurfacePatternsTest, PatternsAreFixedTexturedAndOnlyWindowsAreTheirOwnColour) {
  EXPECT_TRUE(buildSurfacePattern(Surface::Plain).empty());
  constexpr size_t kBytes = static_cast<size_t>(kSurfacePatternSize) * kSurfacePatternSize * 4;
  for (Surface s : {Surface::Grass, Surface::Asphalt, Surface::Paving, Surface::Facade}) {
    SCOPED_TRACE(static_cast<int>(s));
    const std::vector<uint8_t> p = buildSurfacePattern(s);
    ASSERT_EQ(p.size(), kBytes);
    EXPECT_EQ(p, buildSurfacePattern(s));  // no random source: the same picture every run
    std::set<int> shades;
    int own = 0;
    for (size_t i = 0; i < p.size(); i += 4) {
      shades.insert(p[i]);
      own += p[i + 3] > 0;
    }
    EXPECT_GT(shades.size(), 8u) << "a pattern, not a flat colour";
    if (s != Surface::Facade) EXPECT_EQ(own, 0) << "ground takes the mesh's colour everywhere";
  }
  // Each window bay's middle is glass; some are lit (bright), most are not.
  const std::vector<uint8_t> f = buildSurfacePattern(Surface::Facade);
  const int cell = kSurfacePatternSize / kFacadeCells;
  int glass = 0, lit = 0;
  for (int cy = 0; cy < kFacadeCells; ++cy)
    for (int cx = 0; cx < kFacadeCells; ++cx) {
      const size_t i =
          (static_cast<size_t>(cy * cell + cell / 2) * kSurfacePatternSize + cx * cell + cell / 2) *
          4;
      glass += f[i + 3] == 255;
      lit += f[i + 3] == 255 && f[i] > 200;
    }
  EXPECT_EQ(glass, kFacadeCells * kFacadeCells);
  EXPECT_GT(lit, 0);
  EXPECT_LT(lit, glass / 3);
}

}  // namespace
