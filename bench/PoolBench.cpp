// Pool spawn + despawn of one template once its copies exist: the per-effect cost in a fight.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "combat/Kavrex_SimplePool.h"
#include "platform/core/Engine.h"
#include "platform/fx/ParticleSystem.h"

namespace {

struct Part : engine::Behaviour {
  int ticks = 0;
  void update() override { ++ticks; }
};

// Sequences that wait long past the run, as enemies' and spawners' timers do.
struct Waiter : engine::Behaviour {
  engine::Co wait() { co_await engine::WaitSeconds{1e6f}; }
};

struct PoolSetup {
  bool particles = false;
  int behaviours = 0;  // on the template, besides the pool's own
  int sequencesElsewhere = 0;
};

void spawnDespawn(benchmark::State& state, PoolSetup setup) {
  engine::Engine eng;
  for (int i = 0; i < setup.sequencesElsewhere; i += 10) {
    auto& w = eng.createObject("waiter").addComponent<Waiter>();
    for (int k = 0; k < 10 && i + k < setup.sequencesElsewhere; ++k) w.startCoroutine(w.wait());
  }
  engine::GameObject& tmpl = eng.createObject("Blast");
  if (setup.particles) tmpl.addComponent<engine::ParticleSystem>();
  for (int i = 0; i < setup.behaviours; ++i) tmpl.addComponent<Part>();
  tmpl.setActive(false);
  engine::Vec3 at{1, 2, 3};
  for (int i = 0; i < 100; ++i) {  // warm: the copy exists, the stack has its capacity
    engine::GameObject* g = Kavrex_SimplePool::Spawn(&tmpl, at, engine::Quat{});
    Kavrex_SimplePool::Despawn(g);
  }
  eng.frame(1.f / 60);
  bench::AllocationCounter allocs(state);
  for (auto _ : state) {
    engine::GameObject* g = Kavrex_SimplePool::Spawn(&tmpl, at, engine::Quat{});
    benchmark::DoNotOptimize(g);
    Kavrex_SimplePool::Despawn(g);
  }
  allocs.done();
}

void BM_PoolSpawnDespawn(benchmark::State& state) {
  spawnDespawn(state, {});
}
BENCHMARK(BM_PoolSpawnDespawn);

// With a particle system on the copy, as on every effect template.
void BM_PoolSpawnDespawnParticleEffect(benchmark::State& state) {
  spawnDespawn(state, {.particles = true});
}
BENCHMARK(BM_PoolSpawnDespawnParticleEffect);

// The same while other objects run the argument's number of sequences: hiding the copy must
// cost the same however many sequences the rest of the level has.
void BM_PoolSpawnDespawnLiveSequences(benchmark::State& state) {
  spawnDespawn(state, {.sequencesElsewhere = static_cast<int>(state.range(0))});
}
BENCHMARK(BM_PoolSpawnDespawnLiveSequences)->Arg(100)->Arg(1000);

// A copy with four behaviours of its own (an enemy, a pickup), with and without them.
void BM_PoolSpawnDespawnFourBehaviours(benchmark::State& state) {
  spawnDespawn(state, {.behaviours = 4, .sequencesElsewhere = static_cast<int>(state.range(0))});
}
BENCHMARK(BM_PoolSpawnDespawnFourBehaviours)->Arg(0)->Arg(1000);

}  // namespace
