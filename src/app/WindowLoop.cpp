/*
 * Opens the window with its renderer and then runs one engine frame per call, paced to the display
 * or the target rate. open reads the kept settings first, because they size the window, and
 * creates the window before the renderer, which needs its GL context. Each frame call polls input,
 * steps the engine, swaps if something was drawn and sleeps out the remainder. finish reads the
 * last picture back from the renderer, so it has to run before destruction, which saves the
 * settings and takes the parts down.
 */
#include "app/WindowLoop.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <thread>
#include <vector>

#include "app/WindowSettings.h"
#include "app/WindowStats.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/drivers/SdlWindow.h"
#include "platform/render/PngWriter.h"
#include "platform/render/Renderer.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// CPU time of the calling thread only, so sleeping or waiting for the display is not counted.
// Seconds and nanoseconds are joined into milliseconds: 2 s and 500000 ns give 2000.5.
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

}  // namespace

bool windowAvailable(std::string& why) {
  return engine::SdlWindow::displayAvailable(why);
}

struct WindowLoop::Impl {
  engine::Engine& engine;
  engine::Application& app;
  // Declared before the renderer so that, when open fails halfway, the renderer is destroyed first
  // and the window after it.
  std::unique_ptr<engine::SdlWindow> window;
  std::unique_ptr<engine::Renderer> renderer;
  RunOptions options;
  float fixedStep = 0;
  WindowStats* stats = nullptr;
  // Starts at -1, which differs from a count of zero or more, so the first frame sets the swap
  // interval.
  int appliedVsync = -1;
  bool vsyncHonoured = false;
  bool started = false;
  Clock::time_point lastStart;
  std::optional<std::string> settingsFile;
  WindowSettings settings;  // the windowed size is kept while full screen

  Impl(engine::Engine& e) : engine(e), app(e.service<engine::Application>()) {}
  double frameSeconds(bool shown) const;
};

// The least time a frame should take, in seconds; 0 means no wait. Vertical sync takes precedence
// over the target frame rate, and a hidden window raises the result to at least
// kHiddenFrameSeconds.
double WindowLoop::Impl::frameSeconds(bool shown) const {
  double s = 0;
  const int vsync = app.vSyncCount();
  if (vsync > 0) {
    // Swaps that wait for the display need no help; a driver that does not wait (no compositor,
    // a software display) is held to the same pace. A little short of it, so a real wait wins.
    s = vsync / static_cast<double>(window->refreshRate()) * (vsyncHonoured ? 0.9 : 1.0);
  } else if (app.targetFrameRate() > 0) {
    s = 1.0 / app.targetFrameRate();
  }
  if (!shown) s = std::max(s, kHiddenFrameSeconds);
  return s;
}

std::unique_ptr<WindowLoop> WindowLoop::open(engine::Engine& engine, const RunOptions& options,
                                             float fixedStep, WindowStats* stats,
                                             std::ostream& err) {
  // Until the last line only this pointer owns the parts. An early return therefore frees them
  // without running ~WindowLoop, and no settings are written.
  auto impl = std::make_unique<Impl>(engine);
  impl->options = options;
  impl->fixedStep = fixedStep;
  impl->stats = stats;
  std::string error;
  impl->settingsFile = WindowSettings::path(options.store);
  if (impl->settingsFile) {
    std::string warning;
    impl->settings = WindowSettings::load(*impl->settingsFile, warning);
    if (!warning.empty()) engine::log::warning(warning);
  }
  impl->window =
      engine::SdlWindow::open(engine, impl->settings.width, impl->settings.height, error);
  if (!impl->window) {
    err << "error: " << error << "; play headless with --headless\n";
    return nullptr;
  }
  if (impl->settings.fullscreen) impl->window->setFullscreen(true);
  impl->renderer = std::make_unique<engine::Renderer>(engine);
  if (!impl->renderer->init(engine::SdlWindow::glProcAddress, error)) {
    err << "error: cannot draw in the window: " << error << "; play headless with --headless\n";
    return nullptr;
  }
  // finish needs the last picture kept, so this is asked for only when a screenshot is wanted.
  impl->renderer->setKeepFrames(!options.screenshot.empty());
  impl->window->setRenderer(impl->renderer.get());
  // The engine is given a plain pointer while Impl keeps ownership; the destructor has to take it
  // out again.
  engine.addSystem(impl->renderer.get());
  engine::log::info("Window open: " + std::to_string(impl->window->drawableWidth()) + "x" +
                    std::to_string(impl->window->drawableHeight()) +
                    " (F11 full screen; close the window to quit).");
  return std::unique_ptr<WindowLoop>(new WindowLoop(std::move(impl)));
}

WindowLoop::WindowLoop(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WindowLoop::~WindowLoop() {
  Impl& r = *impl_;
  if (r.settingsFile) {
    // Only the full-screen state is read here; width and height were last updated by a frame that
    // was windowed.
    r.settings.fullscreen = r.window->fullscreen();
    std::string error;
    if (!r.settings.save(*r.settingsFile, error))
      engine::log::warning("the window's size is not kept: " + error);
  }
  // Comes before the reset, or the engine would be left with a pointer to a destroyed renderer.
  impl_->engine.removeSystem(impl_->renderer.get());
  impl_->renderer.reset();  // its GL objects go while the context still exists
  impl_->window.reset();
}

void WindowLoop::setInputTap(engine::InputTap* tap) {
  impl_->window->setInputTap(tap);
}

bool WindowLoop::closed() const {
  return impl_->window->closeRequested();
}

void WindowLoop::frame() {
  Impl& r = *impl_;
  const Clock::time_point start = Clock::now();
  r.window->pollEvents();
  if (r.window->closeRequested()) {
    // A closing frame ends here: the engine is not stepped, nothing is swapped or measured, and
    // there is no sleep.
    r.app.quit();
    return;
  }
  const int vsync = r.app.vSyncCount();
  if (vsync != r.appliedVsync) {
    // When an interval above 1 is refused, 1 is tried. The wait in frameSeconds still uses the
    // full count, so a count of 2 keeps its half-rate pace.
    r.vsyncHonoured =
        r.window->setSwapInterval(vsync) || (vsync > 1 && r.window->setSwapInterval(1));
    r.appliedVsync = vsync;
  }
  r.window->setScreenSaverAllowed(r.app.screenMaySleep());
  {
    const ProgressStore& store = ProgressStore::current();
    // Read anew each frame, so a changed sensitivity or inversion takes effect without reopening
    // the window. Unset keys mean 1 and not inverted.
    r.window->setLook(store.getFloat(progresskeys::kMouseSensitivity, 1.f),
                      store.getInt(progresskeys::kInvertY) != 0);
  }
  if (!r.window->fullscreen()) {
    const engine::Vec2 size = r.window->size();
    // Held to the range WindowSettings::parse accepts; a size outside it would make the next run
    // reject the whole file.
    r.settings.width =
        std::clamp(static_cast<int>(size.x), WindowSettings::kMinSide, WindowSettings::kMaxSide);
    r.settings.height =
        std::clamp(static_cast<int>(size.y), WindowSettings::kMinSide, WindowSettings::kMaxSide);
  }
  const bool shown = r.window->shown();
  // Has to precede engine.frame, since the drawing happens inside it.
  r.renderer->setSuspended(!shown);

  // A positive fixedStep is used as it is, with no upper limit. Otherwise the step is the time
  // since the previous frame began, so a 2 s stall still steps 0.1 s; the first frame has no
  // predecessor and takes 1/60 s.
  float dt = r.fixedStep;
  double intervalMs = 0;
  if (r.started)
    intervalMs = std::chrono::duration<double, std::milli>(start - r.lastStart).count();
  if (dt <= 0) {
    dt = r.started ? static_cast<float>(intervalMs / 1000.0) : 1.f / 60;
    dt = std::clamp(dt, 0.f, kMaxFrameTime);
  }
  r.started = true;
  r.lastStart = start;

  const double cpu0 = threadCpuMs();
  const long long drawnBefore = r.renderer->framesDrawn();
  r.engine.frame(dt);
  const double cpu = threadCpuMs() - cpu0;
  const bool drew = r.renderer->framesDrawn() != drawnBefore;
  // lastDrawCpuMs would still tell of an earlier frame when nothing was drawn, so 0 stands in.
  const double draw = drew ? r.renderer->lastDrawCpuMs() : 0;
  if (drew) r.window->swap();
  // The engine's frame includes the drawing, so it is subtracted: 12 ms in total with 4 ms of
  // drawing records 8 and 4.
  if (r.stats) r.stats->add(cpu - draw, draw, intervalMs);

  double pace = r.frameSeconds(shown);
  // A recorded session steps a fixed time and plays no faster than the clock, so it is played
  // at the speed it is felt.
  if (!r.options.record.empty() && r.fixedStep > 0) pace = std::max(pace, static_cast<double>(r.fixedStep));
  if (pace > 0) {
    // Counted from the start of the frame, so work already done shortens the sleep: a 15 ms pace
    // after 6 ms of work leaves 9 ms.
    const auto deadline =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pace));
    if (Clock::now() < deadline) std::this_thread::sleep_until(deadline);
  }
}

bool WindowLoop::finish(std::ostream& err) {
  Impl& r = *impl_;
  // No screenshot asked for counts as success.
  if (r.options.screenshot.empty()) return true;
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  if (!r.renderer->readLastFrame(rgb, w, h)) {
    err << "error: no frame was drawn, so there is no screenshot for " << r.options.screenshot
        << "\n";
    return false;
  }
  // OpenGL gives the bottom row first, PNG wants the top row first; 3 is the bytes per RGB pixel.
  engine::flipRows(rgb, w, h, 3);
  std::string error;
  if (!engine::writePng(r.options.screenshot, w, h, rgb, error)) {
    err << "error: screenshot: " << error << "\n";
    return false;
  }
  engine::log::info("Screenshot " + r.options.screenshot + " (" + std::to_string(w) + "x" +
                    std::to_string(h) + ").");
  return true;
}

}  // namespace app
