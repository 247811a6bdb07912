#include "app/Runner.h"

#include <time.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "app/Autopilot.h"
#include "app/Recorder.h"
#include "app/Scenario.h"
#include "app/SdkSetup.h"
#include "app/StorePath.h"
#include "app/WindowLoop.h"
#include "app/WindowStats.h"
#include "content/SceneList.h"
#include "content/WindowTestScene.h"
#include "platform/app/Application.h"
#include "platform/audio/MixingAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/drivers/AudioOutputs.h"
#include "platform/drivers/SqliteKeyValueBackend.h"
#include "platform/ui/UiSystem.h"
#include "progress/ProgressStore.h"

namespace app {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;
void onSignal(int) { g_interrupted = 1; }

// Returns the store's folder (for files kept beside it), empty when there is none.
std::filesystem::path openStore(const RunOptions& o) {
  auto path = StorePath::resolve(o.store);
  if (!path) {
    engine::log::error(
        "No place for the progress store (no HOME, XDG_DATA_HOME or SHIFTBOT_STORE); progress "
        "is kept in memory only.");
    ProgressStore::install(nullptr);
    return {};
  }
  ProgressStore::install(std::make_unique<engine::SqliteKeyValueBackend>(
      *path, engine::SqliteKeyValueBackend::Access::Play));
  return std::filesystem::path(*path).parent_path();
}

// A scene is named exactly: its name, or its list position written plainly ("3", not " 3",
// "03" or "+3").
int sceneFromOption(const engine::Engine& e, const std::string& scene, std::ostream& err) {
  if (scene.empty()) return 0;
  int index = e.sceneIndex(scene);
  if (index >= 0) return index;
  const bool plain = scene.size() <= 9 && (scene == "0" || scene[0] != '0') &&
                     std::all_of(scene.begin(), scene.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (plain) {
    const int n = std::stoi(scene);
    if (n < e.sceneCount()) return n;
  }
  err << "error: no scene '" << scene << "'; the scene list is:";
  for (int i = 0; i < e.sceneCount(); ++i) err << " " << i << "=" << e.sceneName(i);
  err << "\n";
  return -1;
}

double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// The run itself, once the options and the script agree.
int runWith(const RunOptions& o, const ParsedScenario& scenario, Recorder* recorder,
            std::ostream& out, std::ostream& err);

}  // namespace

int runGame(const RunOptions& o, std::ostream& out, std::ostream& err) {
  ParsedScenario scenario;
  if (!o.script.empty()) {
    std::error_code ec;
    const bool isFile = std::filesystem::is_regular_file(o.script, ec);
    std::ifstream in;
    if (isFile) in.open(o.script, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    if (!isFile || !in || in.bad()) {
      err << "error: cannot read script '" << o.script << "'"
          << (std::filesystem::is_directory(o.script, ec) ? ": it is a folder" : "") << "\n";
      return 2;
    }
    scenario = parseScenario(text.str(), o.script);
    if (!scenario.errors.empty()) {
      for (const std::string& e : scenario.errors) err << e << "\n";
      return 2;
    }
  }

  // How the scripted session began, unless the command line says it: a disagreement is refused,
  // as the run would not be the one the script was made from.
  RunOptions opts = o;
  if (scenario.seed) {
    if (o.seed && *o.seed != *scenario.seed) {
      err << "error: --seed " << *o.seed << " disagrees with the script's seed " << *scenario.seed
          << "\n";
      return 2;
    }
    opts.seed = *scenario.seed;
  }
  if (!scenario.scene.empty()) {
    if (!o.scene.empty() && o.scene != scenario.scene) {
      err << "error: --scene " << o.scene << " disagrees with the script's scene "
          << scenario.scene << "\n";
      return 2;
    }
    opts.scene = scenario.scene;
  }
  // Stored values in a script would overwrite somebody's progress: only on a store named for it.
  const char* envStore = std::getenv("SHIFTBOT_STORE");
  if (!scenario.store.empty() && !o.store && !(envStore && *envStore)) {
    err << "error: the script '" << o.script
        << "' sets stored values; name the store to play it on with --store PATH (or "
           "SHIFTBOT_STORE), so that your own progress stays as it is\n";
    return 2;
  }
  Recorder recorder;
  if (!o.record.empty()) {
    std::string error;
    if (!recorder.open(o.record, error)) {
      err << "error: " << error << "\n";
      return 2;
    }
  }
  return runWith(opts, scenario, o.record.empty() ? nullptr : &recorder, out, err);
}

namespace {

int runWith(const RunOptions& o, const ParsedScenario& scenario, Recorder* recorder,
            std::ostream& out, std::ostream& err) {
  std::string adsError;
  const std::optional<engine::AdsBehaviour> ads = resolveAdsBehaviour(o.ads, adsError);
  if (!ads) {
    err << "error: " << adsError << "\n";
    return 2;
  }

  std::vector<std::string> logLines;
  int listener = engine::addLogListener(
      [&](const engine::LogLine& l) { logLines.push_back(l.text); });

  std::filesystem::path dataDir = openStore(o);
  if (!scenario.store.empty()) {
    ProgressStore& st = ProgressStore::current();
    ProgressStore::Batch batch(st);
    for (const ScenarioStoreValue& v : scenario.store) {
      if (v.isInt)
        st.setInt(v.key, v.intValue);
      else
        st.setFloat(v.key, v.floatValue);
    }
  }
  int status = 0;
  {
    engine::Engine eng;
    auto& application = eng.service<engine::Application>();
    if (!dataDir.empty()) application.setDataDirectory(dataDir);
    if (o.headless) {
      // Nobody is at the screen: links are noted, not opened.
      application.setLauncher([](const std::vector<std::string>& argv) {
        engine::log::info("Headless: not opening " + argv.back());
        return true;
      });
    }
    uint64_t seed = o.seed ? *o.seed : std::random_device{}();
    eng.random().setSeed(seed);
    installSdk(eng, *ads, seed, analyticsPath(o.store));
    content::registerScenes(eng);
    // The window client's own test scene stays out of the list unless asked for by name.
    if (o.scene == content::kWindowTestScene) content::registerWindowTestScene(eng);
    int first = sceneFromOption(eng, o.scene, err);
    if (first < 0) {
      engine::removeLogListener(listener);
      return 2;
    }
    engine::log::info("Seed " + std::to_string(seed) + "; starting at scene " +
                      std::to_string(first) + " \"" + eng.sceneName(first) + "\".");
    if (recorder) {
      recorder->setUi(&eng.service<engine::UiSystem>());
      recorder->start(seed, eng.sceneName(first));
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    const char* audio = std::getenv("SHIFTBOT_AUDIO");
    engine::installAudioOutput(eng, audio ? audio : "", !o.headless);
    WindowStats stats;
    std::unique_ptr<WindowLoop> window;
    // Scripted window runs step the fixed frame time too, so a scenario means the same there;
    // and so do recorded ones, so that the frames of the recording are the frames played.
    const bool fixedStep = o.headless || !o.script.empty() || recorder;
    if (!o.headless) {
      window = WindowLoop::open(eng, o, fixedStep ? 1.f / o.fps : 0.f,
                                o.stats ? &stats : nullptr, err);
      if (!window) {
        engine::removeLogListener(listener);
        return 2;
      }
      if (recorder) window->setInputTap(recorder);
    }

    const float dt = 1.f / o.fps;
    long long framesRun = 0;
    const long long frameLimit = o.seconds >= 0 ? std::llround(o.seconds * o.fps) : -1;
    std::optional<Autopilot> pilot;
    if (o.autopilot) {
      pilot.emplace(o.autopilotNext);
      pilot->mode = o.autopilotMode;
    }
    if (pilot && recorder) {
      pilot->onPress = [&](const std::string& path) { recorder->click(path); };
    }
    bool pilotStopped = false;
    auto done = [&] {
      if (g_interrupted || eng.quitRequested || pilotStopped) return true;
      if (frameLimit < 0) return false;
      // A window run on the real clock stops at that much frame time.
      return fixedStep ? framesRun >= frameLimit : eng.time().unscaledTime >= o.seconds;
    };
    auto runFrames = [&](long long n) {
      for (long long i = 0; i < n && !done(); ++i) {
        // The autopilot's keys and axes are recorded as it feeds them, before the frame.
        if (pilot && recorder) eng.input().setTap(recorder);
        const bool piloted = !pilot || pilot->step(eng);
        if (pilot && recorder) eng.input().setTap(nullptr);
        if (!piloted) {
          pilotStopped = true;
          break;
        }
        if (window) {
          window->frame();
        } else if (o.stats) {
          const double cpu0 = threadCpuMs();
          eng.frame(dt);
          stats.add(threadCpuMs() - cpu0, 0, 0);
        } else {
          eng.frame(dt);
        }
        ++framesRun;
        if (recorder) recorder->atFrame(framesRun);
      }
    };

    eng.loadSceneNow(first);
    if (!o.script.empty()) {
      ScenarioContext ctx{eng, runFrames, o.fps, out, &logLines, recorder,
                          [&] { return framesRun; }};
      status = runScenario(scenario, o.script, ctx, err);
      // With --seconds the run goes on to that time after the script.
      if (status == 0 && frameLimit > framesRun) runFrames(frameLimit - framesRun);
    } else {
      while (!done()) runFrames(1);
    }
    if (g_interrupted) engine::log::info("Interrupted; progress is saved.");
    if (recorder) {
      recorder->finish(framesRun, eng);
      engine::log::info("Session recorded to " + o.record + ".");
    }
    if (window && !window->finish(err) && status == 0) status = 2;
    if (o.stats) stats.print(out, window != nullptr);
  }
  engine::removeLogListener(listener);
  return status;
}

}  // namespace

}  // namespace app
