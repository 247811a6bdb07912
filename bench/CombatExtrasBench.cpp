// The soldiers' view fans and the robot's aim assist, among a level's worth of colliders.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "combat/Kavrex_AimSystem.h"
#include "combat/Kavrex_Aimbot.h"
#include "combat/Kavrex_FieldOfView.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace {

using namespace engine;

// Times two per-frame jobs in a world of 1,000 random boxes: redrawing 20 view fans, and one pass
// of aim assist. Each benchmark builds its own Field, adds its objects and runs one engine frame
// so the components start. The timed loop then calls the component's method directly, which keeps
// the rest of the engine's frame out of the result. Field keeps its random generator as a member,
// so the soldiers' places carry on from the boxes' sequence.
constexpr int kColliders = 1000;
constexpr int kFans = 20;
constexpr float kField = 200;  // metres, square: a city block's density of walls

struct Field {
  Engine eng;
  std::mt19937 rng{11};

  Field() {
    std::uniform_real_distribution<float> pos(-kField / 2, kField / 2), size(1, 8), angle(0, 360);
    for (int i = 0; i < kColliders; ++i) {
      GameObject& g = eng.createObject("box");
      const Vec3 s{size(rng), size(rng), size(rng)};
      // Half the height puts the base on the ground: a box 6 m tall is centred at y = 3.
      g.transform().setPosition({pos(rng), s.y / 2, pos(rng)});
      g.transform().setEulerAngles({0, angle(rng), 0});
      g.addComponent<BoxCollider>().setSize(s);
    }
    Physics::syncTransforms();
  }
};

// One frame of 20 soldiers' fans: 90 degrees, 0.5 rays a degree, 4 bisection steps an edge.
void BM_ViewFansPerFrame(benchmark::State& state) {
  Field f;
  std::uniform_real_distribution<float> pos(-kField / 2, kField / 2), angle(0, 360);
  std::vector<Kavrex_FieldOfView*> fans;
  for (int i = 0; i < kFans; ++i) {
    GameObject& g = f.eng.createObject("soldier");
    g.transform().setPosition({pos(f.rng), 0.3f, pos(f.rng)});
    g.transform().setEulerAngles({0, angle(f.rng), 0});
    g.addComponent<MeshRenderer>();
    auto& filter = g.addComponent<MeshFilter>();
    auto& fov = g.addComponent<Kavrex_FieldOfView>();
    fov.viewRadius = 20;
    fov.viewAngle = 90;
    fov.meshResolution = 0.5f;
    fov.edgeResolveIterations = 4;
    fov.edgeDstThreshold = 0.5f;
    // The complement of 0 has every layer bit set, so the mask leaves no box out.
    fov.obstacleMask = ~LayerMask{0};
    fov.viewMeshFilter = &filter;
    fans.push_back(&fov);
  }
  f.eng.frame(1.f / 60);  // start: the meshes are made
  // Ten rounds outside the timer, so what the first drawings allocate is not counted per
  // iteration.
  for (int w = 0; w < 10; ++w)
    for (auto* fov : fans) fov->DrawFieldOfView();
  size_t vertices = 0;
  double seconds = 0;
  bench::AllocationCounter allocs(state);
  for (auto _ : state) {
    // A second clock around the drawing alone, so the vertex count below stays out of us_per_fan.
    const auto t0 = std::chrono::steady_clock::now();
    for (auto* fov : fans) fov->DrawFieldOfView();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    vertices += fans[0]->viewMesh->vertices().size();
  }
  allocs.done();
  benchmark::DoNotOptimize(vertices);
  // Seconds become microseconds and are shared among iterations times 20 fans: 0.5 s over 1,000
  // iterations is 500,000 / 20,000 = 25. The maximum with 1 prevents a division by zero when no
  // iteration ran.
  state.counters["us_per_fan"] =
      seconds * 1e6 / (static_cast<double>(std::max<int64_t>(state.iterations(), 1)) * kFans);
  // Points beyond one per ray come from the edge search: 50 points from 46 rays count as 4. The
  // last drawing is enough, as nothing moves during the loop.
  size_t edgePoints = 0;
  for (auto* fov : fans) edgePoints += fov->viewPoints().size() - fov->lastRayCount();
  state.counters["edge_points_per_fan"] = static_cast<double>(edgePoints) / kFans;
}
BENCHMARK(BM_ViewFansPerFrame)->Unit(benchmark::kMicrosecond);

// One frame of aim assist: the sweep for a body part and the turn toward it.
void BM_AimAssistPerFrame(benchmark::State& state) {
  Field f;
  GameObject& aim = f.eng.createObject("aim");
  aim.transform().setPosition({0, 1.6f, 0});
  // A child of aim, so the camera turns along with it.
  GameObject& view = f.eng.createObject("view", &aim.transform());
  auto& bot = aim.addComponent<Kavrex_Aimbot>();
  bot.playerCamera = &view.transform();
  auto& system = aim.addComponent<Kavrex_AimSystem>();
  system.aimbot = &bot;
  GameObject& part = f.eng.createObject("part");
  part.tag = "HitBox";
  // At eye height, 0.3 m aside and 3 m ahead: atan(0.3 / 3), about 5.7 degrees off the line of
  // view.
  part.transform().setPosition({0.3f, 1.6f, 3});
  part.addComponent<SphereCollider>().setRadius(0.3f);
  // The part was added after Field's own sync, so it needs another.
  Physics::syncTransforms();
  f.eng.frame(1.f / 60);
  bench::AllocationCounter allocs(state);
  for (auto _ : state) {
    system.Hack();
    // Turned back each time, so every frame has a turn to make.
    aim.transform().setEulerAngles({0, 0, 0});
  }
  allocs.done();
}
BENCHMARK(BM_AimAssistPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
