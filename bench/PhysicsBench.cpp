// Physics: queries against a field of static boxes, and a busy step of kinematic bodies moving
// through trigger volumes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace {

using namespace engine;

// Times ray, sphere and overlap queries, and single steps of the physics world. All but the
// trigger benchmark share BoxField, whose fixed seed gives them the same boxes, origins and
// directions; the trigger benchmark builds a world of its own with moving bodies. Each one
// prepares its buffers or runs untimed rounds first, and creates the AllocationCounter only then,
// so that the count covers the timed loop alone. Steps go straight to PhysicsWorld, without the
// rest of an engine frame.
constexpr int kBoxes = 1000;
constexpr float kField = 500;  // metres, square

// 1,000 boxes of 1-8 m spread over the field, plus rays or spheres from random points in it.
struct BoxField {
  Engine eng;
  std::vector<Vec3> origins, dirs;

  BoxField() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-kField / 2, kField / 2), size(1, 8), angle(0, 360),
        tilt(-0.2f, 0.2f);
    for (int i = 0; i < kBoxes; ++i) {
      GameObject& g = eng.createObject("box");
      // Braced values are evaluated left to right, so the random draws come in a set order.
      // Function arguments in parentheses would not promise that.
      const Vec3 s{size(rng), size(rng), size(rng)};
      g.transform().setPosition({pos(rng), s.y / 2, pos(rng)});
      g.transform().setEulerAngles({0, angle(rng), 0});
      g.addComponent<BoxCollider>().setSize(s);
    }
    for (int i = 0; i < 1024; ++i) {
      origins.push_back({pos(rng), 1.5f, pos(rng)});
      const float a = angle(rng) * kDeg2Rad;
      // The tilt makes the raw vector up to sqrt(1 + 0.04), about 1.02, long. Normalizing gives
      // the casts a unit direction, so a range of 100 means 100 m.
      dirs.push_back(Vec3{std::sin(a), tilt(rng), std::cos(a)}.normalized());
    }
    // No step has run yet, so the boxes' transforms are passed to physics before the first query.
    Physics::syncTransforms();
  }
};

void BM_RaycastThousandBoxes(benchmark::State& state) {
  BoxField f;
  const float range = state.range(0) > 0 ? static_cast<float>(state.range(0)) : Physics::kInfinity;
  RaycastHit hit;
  size_t i = 0, hits = 0;
  for (int w = 0; w < 1024; ++w) Physics::raycast(f.origins[w], f.dirs[w], hit, range);
  bench::AllocationCounter allocs(state);
  for (auto _ : state) {
    hits += Physics::raycast(f.origins[i], f.dirs[i], hit, range);
    // 1024 is a power of two, so the mask wraps the index: 1023 + 1 = 1024, and 1024 & 1023 = 0.
    // The mask must change along with the number of origins.
    i = (i + 1) & 1023;
  }
  allocs.done();
  benchmark::DoNotOptimize(hits);
  state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
// 0: unlimited length (crosses the whole field), 100: a typical weapon range.
BENCHMARK(BM_RaycastThousandBoxes)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

// The same origins and directions as the raycasts, with a radius of 0.5 m and a range of 100, so
// the time can be set against the raycast's Arg(100).
void BM_SphereCastThousandBoxes(benchmark::State& state) {
  BoxField f;
  RaycastHit hit;
  size_t i = 0, hits = 0;
  for (int w = 0; w < 1024; ++w) Physics::sphereCast(f.origins[w], 0.5f, f.dirs[w], hit, 100);
  bench::AllocationCounter allocs(state);
  for (auto _ : state) {
    hits += Physics::sphereCast(f.origins[i], 0.5f, f.dirs[i], hit, 100);
    i = (i + 1) & 1023;
  }
  allocs.done();
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_SphereCastThousandBoxes)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphereThousandBoxes(benchmark::State& state) {
  BoxField f;
  std::vector<Collider*> found;
  // Reused by each query, so its capacity carries over. 1,000 boxes on 250,000 square metres put
  // about 1.3 centres in a circle of 10 m radius, so 64 places are plenty even with wide boxes
  // reaching in.
  found.reserve(64);
  size_t i = 0, total = 0;
  bench::AllocationCounter allocs(state);
  for (auto _ : state) {
    total += Physics::overlapSphere(f.origins[i], 10, found);
    i = (i + 1) & 1023;
  }
  allocs.done();
  benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_OverlapSphereThousandBoxes)->Unit(benchmark::kMicrosecond);

// The fixed cost of a level's static geometry: one step with nothing moving.
void BM_IdleStepThousandStaticBoxes(benchmark::State& state) {
  BoxField f;
  PhysicsWorld& world = f.eng.service<PhysicsWorld>();
  for (int w = 0; w < 100; ++w) world.physicsStep(Time::kFixedDeltaTime);
  bench::AllocationCounter allocs(state);
  for (auto _ : state) world.physicsStep(Time::kFixedDeltaTime);
  allocs.done();
}
BENCHMARK(BM_IdleStepThousandStaticBoxes)->Unit(benchmark::kMicrosecond);

// Pooled rockets: a body with a sphere taken out of physics and brought back, as a pool does.
void BM_PooledBodyRespawn(benchmark::State& state) {
  BoxField f;
  PhysicsWorld& world = f.eng.service<PhysicsWorld>();
  std::vector<GameObject*> rockets;
  for (int i = 0; i < 32; ++i) {
    GameObject& g = f.eng.createObject("rocket");
    g.addComponent<SphereCollider>().setRadius(0.3f);
    g.addComponent<Rigidbody>().setUseGravity(false);
    rockets.push_back(&g);
  }
  size_t i = 0;
  // One counter drives two cycles: at i = 40 it takes rocket 40 & 31 = 8 and origin 40. A rocket
  // flies on through the other 31 turns before its own comes again, so the step has the whole set
  // to move. That step is part of the measured time.
  auto respawn = [&] {
    GameObject& g = *rockets[i & 31];
    g.setActive(false);
    g.setActive(true);
    g.transform().setPosition(f.origins[i & 1023]);
    g.getComponent<Rigidbody>()->setVelocity(f.dirs[i & 1023] * 40);
    world.physicsStep(Time::kFixedDeltaTime);
    ++i;
  };
  // 256 / 32 = 8 respawns for each rocket before the count starts.
  for (int w = 0; w < 256; ++w) respawn();
  bench::AllocationCounter allocs(state);
  for (auto _ : state) respawn();
  allocs.done();
}
BENCHMARK(BM_PooledBodyRespawn)->Unit(benchmark::kMicrosecond);

// Counts what a trigger volume hears.
class Counter : public Behaviour {
 public:
  // Not owned and null at first. Both pointers must be set before the first step, as the handlers
  // write through them unchecked. All volumes share the same two totals.
  long long* enters = nullptr;
  long long* exits = nullptr;
  void onTriggerEnter(Collider&) override { ++*enters; }
  void onTriggerExit(Collider&) override { ++*exits; }
};

void BM_TriggerStepKinematicMovers(benchmark::State& state) {
  constexpr int kMovers = 500, kTriggers = 500;
  constexpr float kArea = 200;
  Engine eng;
  PhysicsWorld& world = eng.service<PhysicsWorld>();
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(-kArea / 2, kArea / 2), angle(0, 360);
  long long enters = 0, exits = 0;
  for (int i = 0; i < kTriggers; ++i) {
    GameObject& g = eng.createObject("volume");
    g.transform().setPosition({pos(rng), 0, pos(rng)});
    auto& b = g.addComponent<BoxCollider>();
    // 500 volumes of 4 x 4 m cover at most 8,000 of the area's 40,000 square metres, so movers
    // keep going in and out.
    b.setSize({4, 4, 4});
    b.setIsTrigger(true);
    auto& c = g.addComponent<Counter>();
    c.enters = &enters;
    c.exits = &exits;
  }
  struct Mover {
    Transform* t;
    // Metres per step, not per second: move() adds it once a step with no time factor.
    Vec3 v;
  };
  std::vector<Mover> movers;
  for (int i = 0; i < kMovers; ++i) {
    GameObject& g = eng.createObject("mover");
    g.transform().setPosition({pos(rng), 0, pos(rng)});
    g.addComponent<BoxCollider>();
    g.addComponent<Rigidbody>().setIsKinematic(true);
    const float a = angle(rng) * kDeg2Rad;
    movers.push_back({&g.transform(), Vec3{std::sin(a), 0, std::cos(a)} * 0.1f});  // 5 m/s
  }
  // A mover past the edge keeps that position and only turns round: at x = 100.05 with v.x = 0.1
  // the sign flips, and the next call puts it at 99.95, inside again. This keeps the movers among
  // the volumes however long the benchmark runs.
  auto move = [&] {
    for (Mover& m : movers) {
      Vec3 p = m.t->localPosition() + m.v;
      if (std::fabs(p.x) > kArea / 2) m.v.x = -m.v.x;
      if (std::fabs(p.z) > kArea / 2) m.v.z = -m.v.z;
      m.t->setLocalPosition(p);
    }
  };
  for (int i = 0; i < 200; ++i) {  // warm: pairs, manifolds and buffers at their working size
    move();
    world.physicsStep(Time::kFixedDeltaTime);
  }
  // Enters from the warm-up are subtracted below, so the rate covers the timed steps only.
  const long long enters0 = enters;
  bench::AllocationCounter allocs(state);
  for (auto _ : state) {
    move();
    world.physicsStep(Time::kFixedDeltaTime);
  }
  allocs.done();
  state.counters["enters_per_step"] =
      static_cast<double>(enters - enters0) / static_cast<double>(state.iterations());
  benchmark::DoNotOptimize(exits);
}
BENCHMARK(BM_TriggerStepKinematicMovers)->Unit(benchmark::kMicrosecond);

}  // namespace
