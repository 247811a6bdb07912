// The renderer's main-thread CPU cost for one frame of a scene of 500 objects at 1280 x 720,
// shadows, sky, patterns and edge smoothing included. Needs a display (Xvfb will do); without one
// the benchmark says so and is skipped.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/drivers/SdlWindow.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"

namespace {

using namespace engine;

constexpr int kObjects = 500;

void buildScene(Engine& e) {
  GameObject& cam = e.createObject("Camera");
  cam.tag = "MainCamera";
  cam.transform().setPosition({0, 14, -30});
  cam.transform().lookAt(Vec3{0, 0, 10});
  cam.addComponent<Camera>();
  GameObject& sun = e.createObject("Sun");
  sun.transform().setLocalEulerAngles({50, -30, 0});
  sun.addComponent<Light>();
  GameObject& ground = e.createObject("Ground");
  ground.transform().setPosition({0, -0.5f, 0});
  ground.transform().setLocalScale({200, 1, 200});
  ground.addComponent<MeshRenderer>(PrimitiveType::Box, Color{0.3f, 0.42f, 0.24f, 1}).surface =
      Surface::Grass;
  // Buildings, robots' limbs, wheels and trees: every primitive, some patterned, a few particle
  // systems going.
  for (int i = 1; i < kObjects; ++i) {
    const int col = i % 25, row = i / 25;
    const auto type = static_cast<PrimitiveType>(i % 4);
    GameObject& g = e.createObject("Object" + std::to_string(i));
    const float s = 0.8f + 0.2f * static_cast<float>(i % 5);
    const float h = type == PrimitiveType::Box && i % 10 == 0 ? 6.f * s : s;
    g.transform().setPosition({-48.f + col * 4.f, h / 2, -10.f + row * 4.f});
    g.transform().setLocalEulerAngles({0, i * 23.f, 0});
    g.transform().setLocalScale({s, h, s});
    auto& mr = g.addComponent<MeshRenderer>(
        type, Color{0.3f + 0.1f * (i % 6), 0.5f, 0.9f - 0.1f * (i % 6), 1});
    if (type == PrimitiveType::Box && i % 10 == 0) mr.surface = Surface::Facade;
    if (i % 50 == 0) {
      auto& ps = g.addComponent<ParticleSystem>();
      ps.rateOverTime = 30;
      ps.startLifetime = 2;
      ps.startSize = 0.6f;
      ps.gravity = -1;
    }
  }
}

void BM_RenderFrame500Objects(benchmark::State& state) {
  std::string why;
  if (!SdlWindow::displayAvailable(why)) {
    state.SkipWithError(("no display, no OpenGL context: " + why).c_str());
    return;
  }
  Engine e;
  buildScene(e);
  auto window = SdlWindow::open(e, 1280, 720, why);
  if (!window) {
    state.SkipWithError(why.c_str());
    return;
  }
  Renderer r(e);
  if (!r.init(SdlWindow::glProcAddress, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  r.setDrawableSize(1280, 720);
  // A second of frames first, so the particle systems have particles out.
  for (int i = 0; i < 60; ++i) {
    e.frame(1.f / 60);
    window->swap();
  }
  bench::AllocationCounter allocs(state);
  for (auto _ : state) {
    e.frame(1.f / 60);  // the time is the renderer's part of it only
    state.SetIterationTime(r.lastDrawCpuMs() / 1000.0);
    window->swap();  // waits for the driver; not the renderer's cost
  }
  allocs.done();
  const Renderer::FrameCounts& c = r.lastCounts();
  state.counters["meshes"] = c.meshes;
  state.counters["culled"] = c.culled;
  state.counters["draw_calls"] = c.drawCalls;
  state.counters["particles"] = c.particles;
}
BENCHMARK(BM_RenderFrame500Objects)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
