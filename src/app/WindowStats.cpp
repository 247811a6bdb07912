/*
 * Records per-frame timings in a fixed ring and reduces them to a median and a 95th percentile.
 * add overwrites the oldest sample once the ring is full; figures copies one series out, sorts it
 * and asks percentile for the two values. That copy and sort run once per series on each print,
 * while add stays cheap enough for every frame.
 */
#include "app/WindowStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace app {

// At least one slot, since add takes a remainder by the ring's size.
WindowStats::WindowStats(size_t capacity) : ring_(std::max<size_t>(capacity, 1)) {}

void WindowStats::add(double simulationMs, double drawMs, double intervalMs) {
  ++seen_;
  // Warm-up frames are counted but not stored.
  if (seen_ <= kWarmUpFrames) return;
  ring_[next_] = {static_cast<float>(simulationMs), static_cast<float>(drawMs),
                  static_cast<float>(intervalMs)};
  next_ = (next_ + 1) % ring_.size();
}

double WindowStats::percentile(const std::vector<double>& sorted, double p) {
  // For 10, 20, 30, 40 and p = 0.5 the rank is 1.5, halfway between 20 and 30, so 25; p = 0.95
  // gives rank 2.85 and 38.5.
  const double rank = std::clamp(p, 0.0, 1.0) * static_cast<double>(sorted.size() - 1);
  const auto lo = static_cast<size_t>(std::floor(rank));
  const size_t hi = std::min(lo + 1, sorted.size() - 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (rank - static_cast<double>(lo));
}

WindowStats::Figures WindowStats::figures(Series s) const {
  // The comparison keeps the unsigned subtraction from wrapping. 35 frames seen leave 5 samples,
  // in slots 0 to 4; a full ring is used whole, and its order is irrelevant because of the sort.
  const size_t kept = std::min(seen_ > kWarmUpFrames ? seen_ - kWarmUpFrames : 0, ring_.size());
  if (kept == 0) return {};
  std::vector<double> v;
  v.reserve(kept);
  for (size_t i = 0; i < kept; ++i) {
    const Sample& x = ring_[i];
    switch (s) {
      case Series::Simulation:
        v.push_back(x.sim);
        break;
      case Series::Draw:
        v.push_back(x.draw);
        break;
      case Series::Together:
        // Summed frame by frame, as the median of the sums is in general not the sum of the
        // medians.
        v.push_back(static_cast<double>(x.sim) + x.draw);
        break;
      case Series::Interval:
        v.push_back(x.interval);
        break;
    }
  }
  std::sort(v.begin(), v.end());
  return {kept, percentile(v, 0.5), percentile(v, 0.95)};
}

void WindowStats::print(std::ostream& out, bool windowed) const {
  const Figures sim = figures(Series::Simulation);
  if (sim.frames == 0) {
    out << "stats: too few frames to measure (" << seen_ << ", the first " << kWarmUpFrames
        << " are warm-up)\n";
    return;
  }
  auto line = [&](const char* name, const Figures& f) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "stats: %-24s median %7.3f ms   95th percentile %7.3f ms\n",
                  name, f.median, f.p95);
    out << buf;
  };
  out << "stats: " << sim.frames << " frames after " << kWarmUpFrames
      << " warm-up frames; CPU time of the main thread per frame\n";
  line("simulation", sim);
  if (!windowed) return;
  line("draw submission", figures(Series::Draw));
  line("simulation + draw", figures(Series::Together));
  const Figures iv = figures(Series::Interval);
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "stats: %-24s median %7.3f ms   95th percentile %7.3f ms (wall clock)\n",
                "frame interval", iv.median, iv.p95);
  out << buf;
}

}  // namespace app
