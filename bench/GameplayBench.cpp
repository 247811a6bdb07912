// Level 1 of each mode (0 on foot, 1 car, 2 dinosaur, 3 bike) played by the autopilot,
// headless: how much game time one CPU second simulates, and what steady firing allocates per
// frame once warm.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchSupport.h"
#include "app/Autopilot.h"
#include "content/ChaserSpawner.h"
#include "content/SceneList.h"
#include "gameplay/Kavrex_lLevelManager.h"
#include "gameplay/SceneNames.h"
#include "gameplay/Toolkit_GameplayManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "progress/ModeTable.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"
#include "world/Health.h"

namespace {

constexpr float kDt = 1.f / 60;

struct Level1 {
  engine::Engine eng;
  app::Autopilot pilot{false};

  explicit Level1(int mode) {
    ProgressStore& store = ProgressStore::install(nullptr);
    store.setInt(progresskeys::kTutorialDone, 1);
    store.setInt(progresskeys::kFirstTime, 1);
    store.setInt(progresskeys::kMode, mode);
    store.setInt(progresskeys::selectedLevel(std::string(ModeTable::name(mode))), 0);
    eng.random().setSeed(7);
    content::registerScenes(eng);
    eng.loadSceneNow(eng.sceneIndex(scenes::kGameplay));
  }
  void frame() {
    pilot.step(eng);
    eng.frame(kDt);
  }
  // Keeps the level going for as long as the benchmark wants: the target is out of reach and
  // the soldiers' hits wear the robot down without killing it.
  void endless() {
    if (Health* h = Health::instance.get()) h->canDie = false;
    for (auto& level : Toolkit_GameplayManager::Instance->gameplayManager_Levels)
      if (auto* lm = level->getComponent<Kavrex_lLevelManager>()) {
        lm->totalScore = 1 << 30;
        lm->maxEnemies = 1 << 20;
      }
  }
};

// Steady means after the level's pools, routines and lists have grown to what its fight needs:
// shots, blasts and pop-ups keep making copies for the first minute or two.
constexpr int kWarmFrames = 60 * 120;

// The big fight: 30 soldiers and 10 chasers out at once, the autopilot in the middle of them.
void crowd(Level1& level) {
  level.endless();
  for (auto& lvl : Toolkit_GameplayManager::Instance->gameplayManager_Levels) {
    if (auto* lm = lvl->getComponent<Kavrex_lLevelManager>()) lm->StartingEnemies = 30;
    if (auto* chasers = lvl->getComponent<content::ChaserSpawner>()) chasers->count = 10;
  }
}

void BM_Combat30Soldiers10Chasers60s(benchmark::State& state) {
  engine::log::setQuiet(true);
  for (auto _ : state) {
    state.PauseTiming();
    auto level = std::make_unique<Level1>(0);
    crowd(*level);
    state.ResumeTiming();
    for (int i = 0; i < 60 * 60; ++i) level->frame();
    // Loading and tearing down the level are not game time.
    state.PauseTiming();
    level.reset();
    state.ResumeTiming();
  }
  state.counters["sim_s_per_cpu_s"] = benchmark::Counter(
      60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Combat30Soldiers10Chasers60s)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_Combat30Soldiers10ChasersFrame(benchmark::State& state) {
  engine::log::setQuiet(true);
  Level1 level(0);
  crowd(level);
  for (int i = 0; i < kWarmFrames; ++i) level.frame();
  bench::AllocationCounter allocs(state);
  for (auto _ : state) level.frame();
  allocs.done();
}
BENCHMARK(BM_Combat30Soldiers10ChasersFrame)->Unit(benchmark::kMicrosecond);

void BM_Level1Autopilot60s(benchmark::State& state) {
  engine::log::setQuiet(true);
  for (auto _ : state) {
    state.PauseTiming();
    auto level = std::make_unique<Level1>(static_cast<int>(state.range(0)));
    level->endless();
    state.ResumeTiming();
    for (int i = 0; i < 60 * 60; ++i) level->frame();
    state.PauseTiming();
    level.reset();
    state.ResumeTiming();
  }
  state.counters["sim_s_per_cpu_s"] = benchmark::Counter(
      60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Level1Autopilot60s)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

void BM_Level1SteadyFiringFrame(benchmark::State& state) {
  engine::log::setQuiet(true);
  Level1 level(static_cast<int>(state.range(0)));
  level.endless();
  for (int i = 0; i < kWarmFrames; ++i) level.frame();
  const double before = static_cast<double>(level.eng.objectCount());
  bench::AllocationCounter allocs(state);
  for (auto _ : state) level.frame();
  allocs.done();
  state.counters["objects_before"] = before;
  state.counters["objects_after"] = static_cast<double>(level.eng.objectCount());
}
BENCHMARK(BM_Level1SteadyFiringFrame)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
