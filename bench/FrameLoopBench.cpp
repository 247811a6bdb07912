// The frame loop with many idle behaviours: the cost of the engine itself per behaviour.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "platform/core/Engine.h"

namespace {

class Idle : public engine::Behaviour {
 public:
  int ticks = 0;
  void update() override { ++ticks; }
};

void BM_FrameLoopIdleBehaviours(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::Engine eng;
  for (int i = 0; i < count; ++i) eng.createObject("idle").addComponent<Idle>();
  for (int i = 0; i < 120; ++i) eng.frame(1.f / 60);  // warm: started, lists settled
  bench::AllocationCounter allocs(state);
  for (auto _ : state) eng.frame(1.f / 60);
  allocs.done();
  state.counters["ns_per_behaviour"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * count,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameLoopIdleBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
