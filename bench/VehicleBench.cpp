// Vehicles: a frame of one fixed step with 8 ray-cast cars driving circles and 30 capsule
// characters walking, on one floor among 100 boxes. Target: under 150 µs, no allocation.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "BenchSupport.h"
#include "kits/ThirdPersonController.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RaycastVehicle.h"
#include "platform/physics/Rigidbody.h"

namespace {

using namespace engine;

// Builds one scene of floor, boxes, cars and walking characters, then advances it a fixed step at
// a time. The constructor does all the creation and warm-up, so the benchmark loop only calls
// step(), which sets the controls before running the engine frame.
struct VehicleField {
  Engine eng;
  std::vector<Transform*> cameras;
  std::vector<RaycastVehicle*> cars;

  VehicleField(int vehicles, int characters) {
    // The fixed seed gives the same layout on every run, so timings can be compared.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-80, 80), size(0.3f, 4), angle(0, 360);
    GameObject& floor = eng.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().setSize({400, 1, 400});
    for (int i = 0; i < 100; ++i) {
      GameObject& g = eng.createObject("Box");
      const Vec3 s{size(rng), size(rng), size(rng)};
      // The shift puts box centres at x from 40 to 200, away from the cars' starts at -100 to -25;
      // half the height rests each box on the floor's top at y = 0.
      g.transform().setPosition({pos(rng) + 120, s.y / 2, pos(rng)});
      g.addComponent<BoxCollider>().setSize(s);
    }
    for (int i = 0; i < vehicles; ++i) {
      GameObject& g = eng.createObject("Car");
      // Rows of four: car 5 starts at x = -75, z = 0.
      g.transform().setPosition({-100 + 25.f * (i % 4), 0.8f, -40 + 40.f * (i / 4)});
      g.addComponent<BoxCollider>().setSize({1.8f, 0.6f, 4});
      g.addComponent<Rigidbody>().setMass(1200);
      auto& v = g.addComponent<RaycastVehicle>();
      // The front pair gets only the first flag, the rear pair the other two.
      for (float z : {1.4f, -1.4f})
        for (float x : {-0.8f, 0.8f}) v.addWheel({{x, -0.1f, z}, 0.35f, 0.3f, z > 0, z < 0, z < 0});
      v.setEngineForce(2500);
      v.setSteering(12);
      v.setBrake(200);
      cars.push_back(&v);
    }
    for (int i = 0; i < characters; ++i) {
      GameObject& cam = eng.createObject("Camera");
      cam.transform().setEulerAngles({0, angle(rng), 0});
      cameras.push_back(&cam.transform());
      GameObject& g = eng.createObject("Robot");
      g.transform().setPosition({pos(rng) * 0.5f, 0.5f, pos(rng) * 0.5f + 100});
      auto& capsule = g.addComponent<CapsuleCollider>();
      capsule.setCenter({0, 0.9f, 0});
      capsule.setHeight(1.8f);
      g.addComponent<Rigidbody>().setIsKinematic(true);
      g.addComponent<ThirdPersonController>().cameraTransform = &cam.transform();
    }
    eng.input().setAxis("Vertical", 1);
    for (int i = 0; i < 200; ++i) step();  // up to speed, circling
  }
  void step() {
    // At 2.5 degrees a step, a camera comes full circle in 144 steps.
    for (Transform* c : cameras) c->rotate({0, 2.5f, 0});
    // Held near 10 m/s, as a driver would on a city circle.
    for (RaycastVehicle* v : cars) v->setEngineForce(v->speed() < 10 ? 2500.f : 0.f);
    eng.frame(Time::kFixedDeltaTime);
  }
};

void BM_VehicleStep(benchmark::State& state) {
  VehicleField f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // Created after the field, so set-up and warm-up allocations stay out of the count.
  bench::AllocationCounter allocs(state);
  for (auto _ : state) f.step();
  allocs.done();
  // Still on their wheels after the run: the figure is of cars driving, not of wrecks falling.
  int driving = 0;
  // A car adds 1 only with all four wheels grounded; three count as 0.
  for (RaycastVehicle* v : f.cars) driving += v->groundedWheels() == 4;
  state.counters["cars_on_wheels"] = driving;
}
// The run without characters is a baseline: the difference is what the 30 walkers add.
BENCHMARK(BM_VehicleStep)->Args({8, 0})->Args({8, 30})->Unit(benchmark::kMicrosecond);

}  // namespace
