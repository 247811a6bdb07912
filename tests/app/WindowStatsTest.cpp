/*
 * Feeds the frame statistics known durations and compares the results with hand-worked figures,
 * first for the bare percentile function, then for a filled window, then for the printed text.
 * Each added frame carries simulation, draw and interval times in milliseconds, and the combined
 * series is the sum of the first two.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "app/WindowStats.h"

using app::WindowStats;

namespace {

TEST(WindowStatsTest, PercentilesInterpolateBetweenRanks) {
  struct Case {
    std::vector<double> sorted;
    double p, expect;
  };
  // The rank is p times (count - 1): for four values and p = 0.5 it is 1.5, halfway between 2 and
  // 3, hence 2.5.
  const Case cases[] =
      {
          {{7}, 0.5, 7},        {{1, 2, 3, 4}, 0.5, 2.5}, {{1, 2, 3}, 0.5, 2},
          {{1, 2, 3, 4}, 1, 4}, {{1, 2, 3, 4}, 0, 1},     {{0, 10}, 0.95, 9.5},
          {{1, 2, 3, 4}, 2, 4},  // out of range is held to the ends
      };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(WindowStats::percentile(c.sorted, c.p), c.expect);
}

TEST(WindowStatsTest, LeavesOutTheWarmUpAndKeepsTheLatestFrames) {
  WindowStats stats(100);
  // Slow first frames (shaders, uploads) must not count.
  for (size_t i = 0; i < WindowStats::kWarmUpFrames; ++i) stats.add(1000, 1000, 1000);
  EXPECT_EQ(stats.figures(WindowStats::Series::Simulation).frames, 0u);
  // 1..100 ms of simulation, then 100 more frames of 1 ms that push the first ones out.
  for (int i = 1; i <= 100; ++i) stats.add(i, 2 * i, 16);
  auto sim = stats.figures(WindowStats::Series::Simulation);
  EXPECT_EQ(sim.frames, 100u);
  EXPECT_DOUBLE_EQ(sim.median, 50.5);
  // Rank 0.95 * 99 = 94.05 falls between the values 95 and 96, giving 95.05.
  EXPECT_NEAR(sim.p95, 95.05, 1e-4);
  EXPECT_DOUBLE_EQ(stats.figures(WindowStats::Series::Together).median, 151.5);
  EXPECT_DOUBLE_EQ(stats.figures(WindowStats::Series::Interval).p95, 16);
  for (int i = 0; i < 100; ++i) stats.add(1, 0, 16);
  EXPECT_DOUBLE_EQ(stats.figures(WindowStats::Series::Simulation).p95, 1);
  // The total keeps counting warm-up frames and frames already pushed out of the window.
  EXPECT_EQ(stats.framesSeen(), WindowStats::kWarmUpFrames + 200);
}

TEST(WindowStatsTest, PrintsOneLinePerFigure) {
  WindowStats stats;
  std::ostringstream few;
  stats.print(few, true);
  EXPECT_NE(few.str().find("too few frames"), std::string::npos);

  for (int i = 0; i < 100; ++i) stats.add(1.5, 2.5, 16.7);
  std::ostringstream headless, windowed;
  stats.print(headless, false);
  stats.print(windowed, true);
  EXPECT_NE(headless.str().find("simulation"), std::string::npos);
  EXPECT_EQ(headless.str().find("draw submission"), std::string::npos);
  for (const char* what : {"simulation ", "draw submission", "simulation + draw", "frame interval"})
    EXPECT_NE(windowed.str().find(what), std::string::npos) << what << "\n" << windowed.str();
  // Only the combined series can give this median: 1.5 + 2.5 = 4.
  EXPECT_NE(windowed.str().find("median   4.000 ms"), std::string::npos) << windowed.str();
}

}  // namespace
