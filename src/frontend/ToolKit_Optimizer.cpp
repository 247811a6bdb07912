/*
 * Applies power, frame-rate and quality settings at start-up. Awake sets the sleep rule at once
 * and leaves the rest to a delayed coroutine.
 */
#include "frontend/ToolKit_Optimizer.h"

#include <string>

#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

// Tests run from the highest limit down, so the first match wins: 3000 MB fails 3501, passes 2501
// and gives level 2; 1500 MB gives 0.
int ToolKit_Optimizer::qualityForMemory(int megabytes) {
  if (megabytes >= 3501) return 3;
  if (megabytes >= 2501) return 2;
  if (megabytes >= 1501) return 1;
  return 0;
}

void ToolKit_Optimizer::awake() {
  engine().service<engine::Application>().setSleepTimeout(engine::Application::kNeverSleep);
  startCoroutine(applySettings());
}

engine::Co ToolKit_Optimizer::applySettings() {
  co_await engine::WaitSeconds{waitTime};
  engine::Application& app = engine().service<engine::Application>();
  app.setTargetFrameRate(60);
  app.setVSyncCount(0);
  const int memory = app.systemMemoryMB();
  const int level = qualityForMemory(memory);
  // Stored under the key that the quality menu reads when it starts.
  ProgressStore::current().setInt(progresskeys::kQuality, level);
  app.setQualityLevel(level, true);
  engine::log::info("Quality " + app.quality().name + " (level " + std::to_string(level) +
                    ") for " + std::to_string(memory) + " MB of memory.");
}
