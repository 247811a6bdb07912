// Characters: a frame of one fixed step with N capsule characters walking (and turning, so they
// stay on the floor) among 100 boxes. Arg 0 is the same world without them.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "BenchSupport.h"
#include "kits/ThirdPersonController.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace {

using namespace engine;

// Builds a floor, 100 fixed boxes and a given number of walking characters, then times one frame
// of that world. The constructor does all the setup and the warm-up frames, and the timed loop
// calls the same step(), which turns the cameras and runs the engine. Each controller holds a
// pointer to its own camera's transform, so turning the cameras is what steers the characters. The
// seed is fixed and the boxes are drawn before the characters, so they stand alike for both
// arguments and the difference in time is the characters' cost.
struct CharacterField {
  Engine eng;
  std::vector<Transform*> cameras;

  explicit CharacterField(int characters) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-40, 40), size(0.3f, 4), angle(0, 360);
    GameObject& floor = eng.createObject("Floor");
    // The slab is 1 m thick, so its centre at -0.5 puts its top at y = 0.
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().setSize({200, 1, 200});
    for (int i = 0; i < 100; ++i) {
      GameObject& g = eng.createObject("Box");
      const Vec3 s{size(rng), size(rng), size(rng)};
      g.transform().setPosition({pos(rng), s.y / 2, pos(rng)});
      g.transform().setEulerAngles({0, angle(rng), 0});
      g.addComponent<BoxCollider>().setSize(s);
    }
    for (int i = 0; i < characters; ++i) {
      GameObject& cam = eng.createObject("Camera");
      cam.transform().setEulerAngles({0, angle(rng), 0});
      cameras.push_back(&cam.transform());
      GameObject& g = eng.createObject("Robot");
      g.transform().setPosition({pos(rng), 0.5f, pos(rng)});
      auto& capsule = g.addComponent<CapsuleCollider>();
      capsule.setCenter({0, 0.9f, 0});
      capsule.setHeight(1.8f);
      g.addComponent<Rigidbody>().setIsKinematic(true);
      auto& c = g.addComponent<ThirdPersonController>();
      c.cameraTransform = &cam.transform();
    }
    eng.input().setAxis("Vertical", 1);
    for (int i = 0; i < 100; ++i) step();  // settled and up to speed
  }
  // At 2.5 degrees a step a camera comes full circle after 360 / 2.5 = 144 steps.
  void step() {
    // Each walks a circle about 5 m across.
    for (Transform* c : cameras) c->rotate({0, 2.5f, 0});
    eng.frame(Time::kFixedDeltaTime);
  }
};

void BM_CharacterStep(benchmark::State& state) {
  CharacterField f(static_cast<int>(state.range(0)));
  bench::AllocationCounter allocs(state);
  for (auto _ : state) f.step();
  allocs.done();
}
BENCHMARK(BM_CharacterStep)->Arg(0)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
