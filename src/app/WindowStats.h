#pragma once
// Frame-time figures for --stats: CPU milliseconds per frame spent on the simulation (the
// engine's frame without drawing) and on draw submission (the renderer's hook), and the wall
// time from one frame to the next. Keeps the most recent frames in storage made up front, so
// recording allocates nothing.
#include <cstddef>
#include <iosfwd>
#include <vector>

namespace app {

class WindowStats {
 public:
  // The first frames (shaders, first uploads, scene building) are left out of the figures.
  static constexpr size_t kWarmUpFrames = 30;

  explicit WindowStats(size_t capacity = 1 << 16);
  void add(double simulationMs, double drawMs, double intervalMs);

  struct Figures {
    size_t frames = 0;
    double median = 0;
    double p95 = 0;
  };
  enum class Series { Simulation, Draw, Together, Interval };
  Figures figures(Series s) const;
  size_t framesSeen() const { return seen_; }

  // One line per series; without draws (headless) only the simulation.
  void print(std::ostream& out, bool windowed) const;

  // Linear interpolation between the closest ranks; `sorted` ascending and not empty.
  static double percentile(const std::vector<double>& sorted, double p);

 private:
  struct Sample {
    float sim, draw, interval;
  };
  std::vector<Sample> ring_;
  size_t next_ = 0;
  size_t seen_ = 0;
};

}  // namespace app
