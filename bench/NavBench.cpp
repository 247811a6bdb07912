// Navigation over the gameplay scene's city: the bake, path queries across it, and a crowd of 40
// chasing a moving target (the step alone, with its allocations once warm).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "BenchSupport.h"
#include "content/SceneList.h"
#include "gameplay/SceneNames.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavWorld.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

namespace {

using engine::Vec3;

struct City {
  engine::Engine eng;
  engine::NavWorld* nav = nullptr;

  City() {
    engine::log::setQuiet(true);
    ProgressStore& store = ProgressStore::install(nullptr);
    store.setInt(progresskeys::kTutorialDone, 1);
    store.setInt(progresskeys::kFirstTime, 1);
    eng.random().setSeed(7);
    content::registerScenes(eng);
    eng.loadSceneNow(eng.sceneIndex(scenes::kGameplay));
    nav = &eng.service<engine::NavWorld>();
  }
  // Points on the mesh spread over the city, the same every run.
  std::vector<Vec3> points(int n) {
    std::vector<Vec3> out;
    engine::Random rnd;
    rnd.setSeed(11);
    while (static_cast<int>(out.size()) < n) {
      Vec3 p{rnd.range(-110.f, 110.f), 0.2f, rnd.range(-110.f, 110.f)}, at;
      if (nav->nearestPoint(p, at)) out.push_back(at);
    }
    return out;
  }
};

void BM_NavBakeGameplayCity(benchmark::State& state) {
  City city;
  for (auto _ : state) {
    engine::NavWorld::forgetBakedLevels();  // a bake from nothing, as the first load does
    benchmark::DoNotOptimize(city.nav->bake());
  }
  state.counters["tiles"] = city.nav->tileCount();
  state.counters["polygons"] = city.nav->polygonCount();
  state.counters["tile_build_block_kib"] =
      static_cast<double>(engine::NavWorld::tileBuildBlockBytes()) / 1024;
}
BENCHMARK(BM_NavBakeGameplayCity)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NavPathQueriesAcrossCity(benchmark::State& state) {
  City city;
  city.nav->bake();
  const std::vector<Vec3> pts = city.points(256);
  std::vector<Vec3> corners;
  corners.reserve(256);
  size_t i = 0;
  int found = 0;
  bench::AllocationCounter allocs(state);
  for (auto _ : state) {
    found += city.nav->findPath(pts[i % pts.size()], pts[(i * 7 + 3) % pts.size()], corners);
    ++i;
  }
  allocs.done();
  state.counters["paths_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["found_share"] =
      static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NavPathQueriesAcrossCity)->Unit(benchmark::kMicrosecond);

// 40 agents spread over the square and the ring road, each given the target's position every
// step (as chasers are), the target circling the square.
void BM_Nav40AgentsChaseStep(benchmark::State& state) {
  City city;
  city.nav->bake();
  std::vector<engine::NavMeshAgent*> agents;
  for (int k = 0; k < 40; ++k) {
    engine::GameObject& g = city.eng.createObject("Chaser");
    const float a = static_cast<float>(k) * 0.157f;
    g.transform().setPosition({std::sin(a) * (14.f + static_cast<float>(k % 3) * 8), 0,
                               std::cos(a) * (14.f + static_cast<float>(k % 3) * 8)});
    agents.push_back(&g.addComponent<engine::NavMeshAgent>());
  }
  int step = 0;
  auto one = [&] {
    const float t = static_cast<float>(step++) * 0.02f;
    const Vec3 target{std::sin(t * 0.3f) * 20, 0, std::cos(t * 0.3f) * 20};
    for (auto* a : agents) a->setDestination(target);
    city.nav->fixedStep(engine::Time::kFixedDeltaTime);
  };
  for (int k = 0; k < 500; ++k) one();  // warm: paths planned, scratch grown
  const long long requestsBefore = city.nav->pathRequests();
  bench::AllocationCounter allocs(state);
  for (auto _ : state) one();
  allocs.done();
  state.counters["in_crowd"] = city.nav->agentCount();
  state.counters["path_requests_per_step"] =
      static_cast<double>(city.nav->pathRequests() - requestsBefore) /
      static_cast<double>(state.iterations());
}
BENCHMARK(BM_Nav40AgentsChaseStep)->Unit(benchmark::kMicrosecond);

}  // namespace
