#pragma once
#include <benchmark/benchmark.h>

namespace bench {
// Heap allocations made by this process so far.
long long allocationCount();

// Measures allocations over the timed loop: construct before the loop, call done() after.
class AllocationCounter {
 public:
  explicit AllocationCounter(benchmark::State& state) : state_(state), start_(allocationCount()) {}
  void done() {
    double n = static_cast<double>(allocationCount() - start_);
    state_.counters["allocs_per_iter"] =
        state_.iterations() ? n / static_cast<double>(state_.iterations()) : 0.0;
  }

 private:
  benchmark::State& state_;
  long long start_;
};
}  // namespace bench
