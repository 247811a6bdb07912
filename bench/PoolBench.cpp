// Pool spawn + despawn of one template once its copies exist: the per-effect cost in a fight.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "combat/Kavrex_SimplePool.h"
#include "platform/core/Engine.h"
#include "platform/fx/ParticleSystem.h"

namespace {

void spawnDespawn(benchmark::State& state, bool withParticles) {
  engine::Engine eng;
  engine::GameObject& tmpl = eng.createObject("Blast");
  if (withParticles) tmpl.addComponent<engine::ParticleSystem>();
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
  spawnDespawn(state, false);
}
BENCHMARK(BM_PoolSpawnDespawn);

// With a particle system on the copy, as on every effect template.
void BM_PoolSpawnDespawnParticleEffect(benchmark::State& state) {
  spawnDespawn(state, true);
}
BENCHMARK(BM_PoolSpawnDespawnParticleEffect);

}  // namespace
